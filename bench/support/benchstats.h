#pragma once

#include <QString>

#include <functional>
#include <string>
#include <vector>

namespace bench {

double median(std::vector<double> values);
double percentile(std::vector<double> values, double p);

// Milliseconds that `f` took.
double timeMs(const std::function<void()> &f);

// Runs each of `contenders` once per round, in turns, `rounds` times after one
// warm-up round; gives each one's median in milliseconds.
std::vector<double> inTurns(int rounds, const std::vector<std::function<void()>> &contenders);

// Connect parameters from the [database] section of an INI that scripts/db-load
// writes (<folder>/<database>.ini).
struct DbParams
{
    std::string host;
    unsigned port = 0;
    std::string socket;
    std::string user;
    std::string password;
    std::string database;
};
bool readDbParams(const QString &iniPath, DbParams *out);

} // namespace bench
