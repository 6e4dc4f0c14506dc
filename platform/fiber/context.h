#pragma once

#include <cstddef>

// A fiber's machine context: its own stack and the registers a switch keeps.
// On x86_64 a switch saves the callee-saved registers, the stack pointer and
// the SSE/x87 control words (no system call); elsewhere it falls back to
// swapcontext().
namespace qfiber {

// A stack mapped on its own, with a page below it that faults on overflow.
class Stack
{
public:
    Stack() = default;
    explicit Stack(size_t bytes);
    ~Stack();
    Stack(Stack &&other) noexcept;
    Stack &operator=(Stack &&other) noexcept;
    Stack(const Stack &) = delete;
    Stack &operator=(const Stack &) = delete;

    bool isValid() const { return m_base != nullptr; }
    // The usable bytes, between the guard page and top().
    size_t size() const { return m_usable; }
    char *top() const { return m_base ? m_base + m_mapped : nullptr; }
    char *bottom() const { return m_base ? m_base + (m_mapped - m_usable) : nullptr; }
    // Gives the memory of all but the top `keepBytes` back to the system (the
    // pages read as zeros when touched again).
    void release(size_t keepBytes);

private:
    char *m_base = nullptr; // start of the mapping (the guard page)
    size_t m_mapped = 0;
    size_t m_usable = 0;
};

// The saved state of a context that is not running.
struct Context
{
    void *sp = nullptr;   // x86_64: the saved stack pointer
    void *impl = nullptr; // elsewhere: a ucontext_t
    Context() = default;
    ~Context();
    Context(const Context &) = delete;
    Context &operator=(const Context &) = delete;
};

using Entry = void (*)(void *arg);

// Prepares `ctx` to run entry(arg) on `stack` at its first switch. `entry`
// must never return: it ends by switching away for good.
void makeContext(Context *ctx, const Stack &stack, Entry entry, void *arg);
// Saves the running context in `from` and resumes `to`.
void switchContext(Context *from, Context *to);

} // namespace qfiber
