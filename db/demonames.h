#pragma once

// Fixed Persian vocabulary of the demo market: industries with their company
// name stems and products, and the place names that make up company names.
namespace demodata {

enum class CompanyKind { Producing, Service, Bank, Insurance, Investment };

struct ProductDef
{
    const char *name;
    const char *unit;      // empty for services
    double priceLo, priceHi;   // rials per unit at the start of the data
    double qtyLo, qtyHi;       // units per month
};

struct StemDef
{
    const char *word;      // first word of the company name
    const char *abbrev;    // first letters of the symbol
};

struct IndustryDef
{
    const char *name;
    const char *code;
    CompanyKind kind;
    StemDef stems[6];
    ProductDef products[6];
    double indexBase;      // the industry index at the start of the data
};

struct PlaceDef
{
    const char *name;
    const char *letters;   // appended to a stem's abbreviation to form a symbol
};

extern const IndustryDef Industries[];
extern const int IndustryCount;
extern const PlaceDef Places[];
extern const int PlaceCount;

// Agenda items and halls of shareholder meetings.
extern const char *const MeetingAgendas[];
extern const int MeetingAgendaCount;
extern const char *const MeetingHalls[];
extern const int MeetingHallCount;

} // namespace demodata
