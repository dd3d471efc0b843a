// Decimal-string arithmetic against GMP, both from decimal text to decimal text.
#include <gmp.h>

#include <random>
#include <string>

#include <benchmark/benchmark.h>

#include "numbers/BigInt.h"
#include "numbers/ComputeString.h"

namespace {

std::string randomDigits(std::size_t n, std::uint32_t seed) {
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> digit(0, 9);
    std::string s(n, '0');
    for (auto& c : s) c = static_cast<char>('0' + digit(rng));
    if (s[0] == '0') s[0] = '7';
    return s;
}

enum class Op { Add, Sub, Mul, Div, Cmp };

struct Operands {
    std::string a, b;
};

// Same-length operands, except for division, whose divisor has half the digits.
Operands operands(Op op, std::size_t digits) {
    Operands o{randomDigits(digits, 1), randomDigits(op == Op::Div ? digits / 2 : digits, 2)};
    if (op == Op::Cmp) {
        o.b = o.a;  // equal up to the last digit: a comparison has to read all of it
        o.b.back() = o.a.back() == '9' ? '8' : '9';
    }
    return o;
}

template <Op op>
void ComputeStringIntOp(benchmark::State& state) {
    const Operands o = operands(op, static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        const ComputeStringInt a(o.a), b(o.b);
        if constexpr (op == Op::Cmp) {
            bool r = a < b;
            benchmark::DoNotOptimize(r);
        } else {
            ComputeStringInt r;
            if constexpr (op == Op::Add) r = a + b;
            if constexpr (op == Op::Sub) r = a - b;
            if constexpr (op == Op::Mul) r = a * b;
            if constexpr (op == Op::Div) r = a / b;
            benchmark::DoNotOptimize(r.Body.data());
        }
    }
}

template <Op op>
void GmpOp(benchmark::State& state) {
    const Operands o = operands(op, static_cast<std::size_t>(state.range(0)));
    mpz_t a, b, r;
    mpz_inits(a, b, r, nullptr);
    std::string out;
    for (auto _ : state) {
        mpz_set_str(a, o.a.c_str(), 10);
        mpz_set_str(b, o.b.c_str(), 10);
        if constexpr (op == Op::Cmp) {
            bool less = mpz_cmp(a, b) < 0;
            benchmark::DoNotOptimize(less);
        } else {
            if constexpr (op == Op::Add) mpz_add(r, a, b);
            if constexpr (op == Op::Sub) mpz_sub(r, a, b);
            if constexpr (op == Op::Mul) mpz_mul(r, a, b);
            if constexpr (op == Op::Div) mpz_tdiv_q(r, a, b);
            out.resize(mpz_sizeinbase(r, 10) + 2);
            mpz_get_str(out.data(), 10, r);
            benchmark::DoNotOptimize(out.data());
        }
    }
    mpz_clears(a, b, r, nullptr);
}

// The game's own big integer on the same work, for reference.
template <Op op>
void BigIntOp(benchmark::State& state) {
    const Operands o = operands(op, static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        const BigInt a = *BigInt::parse(o.a), b = *BigInt::parse(o.b);
        if constexpr (op == Op::Cmp) {
            bool r = a < b;
            benchmark::DoNotOptimize(r);
        } else {
            BigInt r;
            if constexpr (op == Op::Add) r = a + b;
            if constexpr (op == Op::Sub) r = a - b;
            if constexpr (op == Op::Mul) r = a * b;
            if constexpr (op == Op::Div) r = a / b;
            std::string text = r.toString();
            benchmark::DoNotOptimize(text.data());
        }
    }
}

#define WW_NUMBERS_BENCH(fn) BENCHMARK(fn)->Arg(20)->Arg(200)->Arg(2000)
WW_NUMBERS_BENCH(ComputeStringIntOp<Op::Add>);
WW_NUMBERS_BENCH(GmpOp<Op::Add>);
WW_NUMBERS_BENCH(BigIntOp<Op::Add>);
WW_NUMBERS_BENCH(ComputeStringIntOp<Op::Sub>);
WW_NUMBERS_BENCH(GmpOp<Op::Sub>);
WW_NUMBERS_BENCH(BigIntOp<Op::Sub>);
WW_NUMBERS_BENCH(ComputeStringIntOp<Op::Mul>);
WW_NUMBERS_BENCH(GmpOp<Op::Mul>);
WW_NUMBERS_BENCH(BigIntOp<Op::Mul>);
WW_NUMBERS_BENCH(ComputeStringIntOp<Op::Div>);
WW_NUMBERS_BENCH(GmpOp<Op::Div>);
WW_NUMBERS_BENCH(BigIntOp<Op::Div>);
WW_NUMBERS_BENCH(ComputeStringIntOp<Op::Cmp>);
WW_NUMBERS_BENCH(GmpOp<Op::Cmp>);
WW_NUMBERS_BENCH(BigIntOp<Op::Cmp>);
#undef WW_NUMBERS_BENCH

}  // namespace

BENCHMARK_MAIN();
