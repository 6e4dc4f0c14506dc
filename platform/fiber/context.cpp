#include "platform/fiber/context.h"

#include <cstdint>
#include <cstdlib>
#include <new>
#include <utility>

#include <sys/mman.h>
#include <unistd.h>

#if !defined(__x86_64__)
#include <ucontext.h>
#endif

namespace qfiber {

namespace {

size_t pageSize()
{
    static const size_t page = size_t(::sysconf(_SC_PAGESIZE));
    return page;
}

} // namespace

Stack::Stack(size_t bytes)
{
    const size_t page = pageSize();
    m_usable = (bytes + page - 1) / page * page;
    m_mapped = m_usable + page;
    void *p = ::mmap(nullptr, m_mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE | MAP_STACK,
                     -1, 0);
    if (p == MAP_FAILED) {
        m_mapped = m_usable = 0;
        return;
    }
    if (::mprotect(p, page, PROT_NONE) != 0) {
        ::munmap(p, m_mapped);
        m_mapped = m_usable = 0;
        return;
    }
    m_base = static_cast<char *>(p);
}

void Stack::release(size_t keepBytes)
{
    if (!m_base || keepBytes >= m_usable)
        return;
    const size_t page = pageSize();
    const size_t drop = (m_usable - keepBytes) / page * page;
    if (drop > 0)
        ::madvise(bottom(), drop, MADV_DONTNEED);
}

Stack::~Stack()
{
    if (m_base)
        ::munmap(m_base, m_mapped);
}

Stack::Stack(Stack &&other) noexcept
    : m_base(std::exchange(other.m_base, nullptr)),
      m_mapped(std::exchange(other.m_mapped, 0)),
      m_usable(std::exchange(other.m_usable, 0))
{
}

Stack &Stack::operator=(Stack &&other) noexcept
{
    if (this != &other) {
        if (m_base)
            ::munmap(m_base, m_mapped);
        m_base = std::exchange(other.m_base, nullptr);
        m_mapped = std::exchange(other.m_mapped, 0);
        m_usable = std::exchange(other.m_usable, 0);
    }
    return *this;
}

#if defined(__x86_64__)

// qfiber_switch(void **saveSp, void *newSp): pushes the callee-saved registers
// and the MXCSR and x87 control words on the running stack, stores the stack
// pointer in *saveSp, loads newSp and pops the same from there. A new context's
// stack is laid out by makeContext() as if it had been switched away from at
// the start of qfiber_start, which calls entry(arg) from r12/r13.
asm(R"(
    .text
    .globl qfiber_switch
    .type qfiber_switch,@function
    .align 16
qfiber_switch:
    .cfi_startproc
    pushq %rbp
    pushq %rbx
    pushq %r12
    pushq %r13
    pushq %r14
    pushq %r15
    subq $16, %rsp
    stmxcsr 8(%rsp)
    fnstcw (%rsp)
    movq %rsp, (%rdi)
    movq %rsi, %rsp
    fldcw (%rsp)
    ldmxcsr 8(%rsp)
    addq $16, %rsp
    popq %r15
    popq %r14
    popq %r13
    popq %r12
    popq %rbx
    popq %rbp
    ret
    .cfi_endproc
    .size qfiber_switch,.-qfiber_switch

    .globl qfiber_start
    .type qfiber_start,@function
    .align 16
qfiber_start:
    .cfi_startproc
    .cfi_undefined rip
    xorl %ebp, %ebp
    movq %r12, %rdi
    andq $-16, %rsp
    callq *%r13
    ud2
    .cfi_endproc
    .size qfiber_start,.-qfiber_start
)");

extern "C" void qfiber_switch(void **saveSp, void *newSp);
extern "C" void qfiber_start();

Context::~Context() = default;

void makeContext(Context *ctx, const Stack &stack, Entry entry, void *arg)
{
    auto *top = reinterpret_cast<uint64_t *>(reinterpret_cast<uintptr_t>(stack.top()) & ~uintptr_t(15));
    // From the top down: a zero return address for qfiber_start, its address
    // for the switch's ret, rbp, rbx, r12 (arg), r13 (entry), r14, r15, and
    // the control words (x87 at the lowest address, MXCSR above it).
    uint64_t *sp = top - 10;
    sp[9] = 0;
    sp[8] = reinterpret_cast<uint64_t>(&qfiber_start);
    sp[7] = 0;                                   // rbp
    sp[6] = 0;                                   // rbx
    sp[5] = reinterpret_cast<uint64_t>(arg);     // r12
    sp[4] = reinterpret_cast<uint64_t>(entry);   // r13
    sp[3] = 0;                                   // r14
    sp[2] = 0;                                   // r15
    sp[1] = 0x1F80;                              // MXCSR: all exceptions masked, round to nearest
    sp[0] = 0x037F;                              // x87 control word: the same
    ctx->sp = sp;
}

void switchContext(Context *from, Context *to)
{
    qfiber_switch(&from->sp, to->sp);
}

#else

Context::~Context()
{
    delete static_cast<ucontext_t *>(impl);
}

namespace {

ucontext_t *ucontextOf(Context *ctx)
{
    if (!ctx->impl)
        ctx->impl = new ucontext_t();
    return static_cast<ucontext_t *>(ctx->impl);
}

struct StartArgs
{
    Entry entry;
    void *arg;
};

void startThunk(unsigned hi, unsigned lo)
{
    auto *a = reinterpret_cast<StartArgs *>((uintptr_t(hi) << 32) | uintptr_t(lo));
    const StartArgs args = *a;
    delete a;
    args.entry(args.arg);
    std::abort();
}

} // namespace

void makeContext(Context *ctx, const Stack &stack, Entry entry, void *arg)
{
    ucontext_t *uc = ucontextOf(ctx);
    getcontext(uc);
    uc->uc_stack.ss_sp = stack.bottom();
    uc->uc_stack.ss_size = stack.size();
    uc->uc_link = nullptr;
    const auto p = reinterpret_cast<uintptr_t>(new StartArgs{entry, arg});
    makecontext(uc, reinterpret_cast<void (*)()>(&startThunk), 2, unsigned(uint64_t(p) >> 32), unsigned(p & 0xffffffffu));
}

void switchContext(Context *from, Context *to)
{
    swapcontext(ucontextOf(from), ucontextOf(to));
}

#endif

} // namespace qfiber
