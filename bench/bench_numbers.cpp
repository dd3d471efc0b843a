// Decimal-string arithmetic against GMP, both from decimal text to decimal text, at 20, 200 and 2,000
// digits; the game's own big integer runs the same work for reference. The harness's runs give each
// side's time; the table printed after them gives each operation's CPU time as a ratio to GMP's, from
// paired rounds (see printRatioTable).
#include <gmp.h>
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <string_view>
#include <vector>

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

enum class Op { Add, Sub, Mul, Div, Mod, Cmp, Text };
constexpr Op kOps[] = {Op::Add, Op::Sub, Op::Mul, Op::Div, Op::Mod, Op::Cmp, Op::Text};
constexpr std::size_t kSizes[] = {20, 200, 2000};

const char* opName(Op op) {
    switch (op) {
        case Op::Add:
            return "add";
        case Op::Sub:
            return "subtract";
        case Op::Mul:
            return "multiply";
        case Op::Div:
            return "divide";
        case Op::Mod:
            return "remainder";
        case Op::Cmp:
            return "compare";
        case Op::Text:
            return "text in+out";
    }
    return "?";
}

struct Operands {
    std::string a, b;
};

// Same-length operands, except for division and remainder, whose divisor has half the digits. The
// subtraction's operands come out negative as often as not.
Operands operands(Op op, std::size_t digits) {
    const bool halfDivisor = op == Op::Div || op == Op::Mod;
    Operands o{randomDigits(digits, 1), randomDigits(halfDivisor ? digits / 2 : digits, 2)};
    if (op == Op::Cmp) {
        o.b = o.a;  // equal up to the last digit: a comparison has to read all of it
        o.b.back() = o.a.back() == '9' ? '8' : '9';
    }
    return o;
}

// What each side's operation gives, kept on request so that the sides can be checked against each other
// before they are timed.
class Kept {
  public:
    void keepInto(std::string* into) { kept_ = into; }

  protected:
    void keep(std::string_view text) const {
        if (kept_) kept_->assign(text);
    }
    void keepComparison(bool less) const {
        benchmark::DoNotOptimize(less);
        keep(less ? "true" : "false");
    }

  private:
    std::string* kept_ = nullptr;
};

// a op b for the four operations and the remainder (a zero for the rest, and for a remainder on a type
// without one).
template <class Number>
Number arithmetic(Op op, const Number& a, const Number& b) {
    switch (op) {
        case Op::Add:
            return a + b;
        case Op::Sub:
            return a - b;
        case Op::Mul:
            return a * b;
        case Op::Div:
            return a / b;
        case Op::Mod:
            if constexpr (requires { a % b; }) return a % b;
            break;
        default:
            break;
    }
    return Number{};
}

// One operation of each side as a callable, with its operands prepared once, so that the harness's runs
// and the paired rounds below time the same work.

// The decimal-string side, integers or decimal fractions: ComputeStringInt and ComputeStringFloat take
// the same calls, but for the remainder, which only integers have.
template <class Number, Operands (*makeOperands)(Op, std::size_t)>
class OursOp : public Kept {
  public:
    OursOp(Op op, std::size_t digits) : op_(op), o_(makeOperands(op, digits)) {}

    void operator()() const {
        if (op_ == Op::Text) {
            const Number a(o_.a);
            std::string text = a.ToString();
            benchmark::DoNotOptimize(text.data());
            keep(text);
            return;
        }
        const Number a(o_.a), b(o_.b);
        if (op_ == Op::Cmp) {
            keepComparison(a < b);
            return;
        }
        const Number r = arithmetic(op_, a, b);
        benchmark::DoNotOptimize(r.Body.data());
        keep(r.Body);
    }

  private:
    Op op_;
    Operands o_;
};

using OursIntOp = OursOp<ComputeStringInt, operands>;

class GmpOp : public Kept {
  public:
    GmpOp(Op op, std::size_t digits) : op_(op), o_(operands(op, digits)) { mpz_inits(a_, b_, r_, nullptr); }
    ~GmpOp() { mpz_clears(a_, b_, r_, nullptr); }
    GmpOp(const GmpOp&) = delete;
    GmpOp& operator=(const GmpOp&) = delete;

    void operator()() {
        mpz_set_str(a_, o_.a.c_str(), 10);
        if (op_ == Op::Text) {
            out_.resize(mpz_sizeinbase(a_, 10) + 2);
            mpz_get_str(out_.data(), 10, a_);
            benchmark::DoNotOptimize(out_.data());
            keep(out_.c_str());
            return;
        }
        mpz_set_str(b_, o_.b.c_str(), 10);
        if (op_ == Op::Cmp) {
            keepComparison(mpz_cmp(a_, b_) < 0);
            return;
        }
        switch (op_) {
            case Op::Add:
                mpz_add(r_, a_, b_);
                break;
            case Op::Sub:
                mpz_sub(r_, a_, b_);
                break;
            case Op::Mul:
                mpz_mul(r_, a_, b_);
                break;
            case Op::Div:
                mpz_tdiv_q(r_, a_, b_);
                break;
            case Op::Mod:
                mpz_tdiv_r(r_, a_, b_);
                break;
            default:
                break;
        }
        out_.resize(mpz_sizeinbase(r_, 10) + 2);
        mpz_get_str(out_.data(), 10, r_);
        benchmark::DoNotOptimize(out_.data());
        keep(out_.c_str());
    }

  private:
    Op op_;
    Operands o_;
    mpz_t a_, b_, r_;
    std::string out_;
};

class BigIntOp : public Kept {
  public:
    BigIntOp(Op op, std::size_t digits) : op_(op), o_(operands(op, digits)) {}

    void operator()() const {
        const BigInt a = *BigInt::parse(o_.a);
        if (op_ == Op::Text) {
            std::string text = a.toString();
            benchmark::DoNotOptimize(text.data());
            keep(text);
            return;
        }
        const BigInt b = *BigInt::parse(o_.b);
        if (op_ == Op::Cmp) {
            keepComparison(a < b);
            return;
        }
        const BigInt r = arithmetic(op_, a, b);
        std::string text = r.toString();
        benchmark::DoNotOptimize(text.data());
        keep(text);
    }

  private:
    Op op_;
    Operands o_;
};

// ---- Decimal fractions ----
// ComputeStringFloat against GMP used as a decimal engine: the text read as digits and a count of
// fraction digits, scales lined up by powers of ten, the result written back with its point and without
// trailing zeros; the division keeps 50 fraction digits, as the game's decimals do.

// Every operation but the remainder, which decimals do not have.
constexpr Op kDecOps[] = {Op::Add, Op::Sub, Op::Mul, Op::Div, Op::Cmp, Op::Text};
constexpr long kDecimalDigits = 50;

// `digits` digits in all: a with two fifths of them after the point, b with three tenths (half the
// digits for a divisor; for a comparison a copy of a but for its last digit).
Operands decOperands(Op op, std::size_t digits) {
    auto withPoint = [](std::string s, std::size_t fraction) {
        if (fraction > 0 && fraction < s.size()) s.insert(s.size() - fraction, ".");
        return s;
    };
    const std::size_t bDigits = op == Op::Div ? digits / 2 : digits;
    Operands o{withPoint(randomDigits(digits, 3), digits * 2 / 5),
               withPoint(randomDigits(bDigits, 4), bDigits * 3 / 10)};
    if (op == Op::Cmp) {
        o.b = o.a;
        o.b.back() = o.a.back() == '9' ? '8' : '9';
    }
    return o;
}

using OursDecOp = OursOp<ComputeStringFloat, decOperands>;

class GmpDecOp : public Kept {
  public:
    GmpDecOp(Op op, std::size_t digits) : op_(op), o_(decOperands(op, digits)) {
        mpz_inits(a_, b_, r_, pow_, nullptr);
    }
    ~GmpDecOp() { mpz_clears(a_, b_, r_, pow_, nullptr); }
    GmpDecOp(const GmpDecOp&) = delete;
    GmpDecOp& operator=(const GmpDecOp&) = delete;

    void operator()() {
        const long sa = read(a_, o_.a);
        if (op_ == Op::Text) {
            write(a_, sa);
            return;
        }
        const long sb = read(b_, o_.b);
        const long f = std::max(sa, sb);
        switch (op_) {
            case Op::Add:
            case Op::Sub:
            case Op::Cmp:
                scaleUp(a_, f - sa);
                scaleUp(b_, f - sb);
                if (op_ == Op::Cmp) {
                    keepComparison(mpz_cmp(a_, b_) < 0);
                    return;
                }
                (op_ == Op::Add ? mpz_add : mpz_sub)(r_, a_, b_);
                write(r_, f);
                return;
            case Op::Mul:
                mpz_mul(r_, a_, b_);
                write(r_, sa + sb);
                return;
            case Op::Div:
                scaleUp(a_, f - sa + kDecimalDigits);
                scaleUp(b_, f - sb);
                mpz_tdiv_q(r_, a_, b_);
                write(r_, kDecimalDigits);
                return;
            default:
                return;
        }
    }

  private:
    long read(mpz_t v, const std::string& text) {
        buf_.clear();
        long scale = 0;
        bool fraction = false;
        for (char c : text) {
            if (c == '.') {
                fraction = true;
                continue;
            }
            buf_ += c;
            scale += fraction;
        }
        mpz_set_str(v, buf_.c_str(), 10);
        return scale;
    }

    void scaleUp(mpz_t v, long by) {
        if (by <= 0) return;
        mpz_ui_pow_ui(pow_, 10, static_cast<unsigned long>(by));
        mpz_mul(v, v, pow_);
    }

    void write(const mpz_t v, long scale) {
        out_.resize(mpz_sizeinbase(v, 10) + 2);
        mpz_get_str(out_.data(), 10, v);
        out_.resize(std::strlen(out_.c_str()));
        const std::size_t start = out_[0] == '-' ? 1 : 0;
        const auto s = static_cast<std::size_t>(scale);
        if (s > 0 && out_ != "0") {
            const std::size_t nd = out_.size() - start;
            if (nd <= s) out_.insert(start, s - nd + 1, '0');
            out_.insert(out_.size() - s, 1, '.');
            while (out_.back() == '0') out_.pop_back();
            if (out_.back() == '.') out_.pop_back();
        }
        benchmark::DoNotOptimize(out_.data());
        keep(out_.c_str());
    }

    Op op_;
    Operands o_;
    mpz_t a_, b_, r_, pow_;
    std::string buf_, out_;
};

template <class Side>
void harnessRun(benchmark::State& state, Op op, std::size_t digits) {
    Side side(op, digits);
    for (auto _ : state) side();
}

constexpr const char* kSides[] = {"ComputeString", "GMP", "BigInt"};

std::string benchName(const char* prefix, Op op, std::size_t digits, const char* side) {
    return prefix + std::string(opName(op)) + "/" + std::to_string(digits) + "/" + side;
}

void registerAll() {
    for (Op op : kOps) {
        for (std::size_t digits : kSizes) {
            benchmark::RegisterBenchmark(benchName("", op, digits, kSides[0]).c_str(), harnessRun<OursIntOp>,
                                         op, digits);
            benchmark::RegisterBenchmark(benchName("", op, digits, kSides[1]).c_str(), harnessRun<GmpOp>, op,
                                         digits);
            benchmark::RegisterBenchmark(benchName("", op, digits, kSides[2]).c_str(), harnessRun<BigIntOp>,
                                         op, digits);
        }
    }
    for (Op op : kDecOps) {
        for (std::size_t digits : kSizes) {
            benchmark::RegisterBenchmark(benchName("decimal ", op, digits, kSides[0]).c_str(),
                                         harnessRun<OursDecOp>, op, digits);
            benchmark::RegisterBenchmark(benchName("decimal ", op, digits, kSides[1]).c_str(),
                                         harnessRun<GmpDecOp>, op, digits);
        }
    }
}

// ---- The ratio table: paired rounds ----
// A shared machine's speed drifts by more than the differences measured here, so the ratios come from
// rounds in which each side runs a short batch right after the other (in alternating order), each batch
// timed in this thread's CPU time; the table shows the median of the rounds' ratios.

double threadCpuSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

template <class F>
double timeBatch(F& f, std::size_t n) {
    const double start = threadCpuSeconds();
    for (std::size_t i = 0; i < n; ++i) f();
    return threadCpuSeconds() - start;
}

// Iterations for a batch of about `seconds` of CPU.
template <class F>
std::size_t calibrate(F& f, double seconds) {
    std::size_t n = 1;
    while (timeBatch(f, n) < seconds / 4 && n < (std::size_t{1} << 30)) n *= 2;
    const double per = timeBatch(f, n) / static_cast<double>(n);
    return std::max<std::size_t>(1, static_cast<std::size_t>(seconds / std::max(per, 1e-12)));
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

struct PairedFigure {
    double ratio;    // median of the rounds' ratios, this side / GMP
    double nsPerOp;  // this side's median time per operation
};

template <class Side, class Gmp>
PairedFigure paired(Op op, std::size_t digits, int rounds, double batchSeconds) {
    Side side(op, digits);
    Gmp gmp(op, digits);
    std::string oursText, theirsText;
    side.keepInto(&oursText);
    gmp.keepInto(&theirsText);
    side();
    gmp();
    side.keepInto(nullptr);
    gmp.keepInto(nullptr);
    if (oursText != theirsText) {
        std::fprintf(stderr, "bench_numbers: the two sides disagree at %zu digits:\n  %s\n  %s\n", digits,
                     oursText.c_str(), theirsText.c_str());
        std::exit(1);
    }
    const std::size_t n = calibrate(side, batchSeconds), m = calibrate(gmp, batchSeconds);
    std::vector<double> ratios, times;
    for (int r = 0; r < rounds; ++r) {
        double ours, theirs;
        if (r % 2 == 0) {
            ours = timeBatch(side, n) / static_cast<double>(n);
            theirs = timeBatch(gmp, m) / static_cast<double>(m);
        } else {
            theirs = timeBatch(gmp, m) / static_cast<double>(m);
            ours = timeBatch(side, n) / static_cast<double>(n);
        }
        ratios.push_back(ours / theirs);
        times.push_back(ours);
    }
    return {median(ratios), median(times) * 1e9};
}

void printRatioTable(int rounds, double batchSeconds) {
    std::printf(
        "\nCPU time per operation as a ratio to GMP, text in and out included (below 1: faster than GMP)\n");
    std::printf("median of %d paired rounds of about %.0f ms a side; each cell: ratio, then this side's ns\n",
                rounds, batchSeconds * 1e3);
    std::printf("%-13s", "operation");
    for (std::size_t digits : kSizes) std::printf(" %13zu digits", digits);
    std::printf("\n");
    for (int sideIndex : {0, 2}) {
        std::printf("%s / GMP\n", kSides[sideIndex]);
        for (Op op : kOps) {
            std::printf("  %-11s", opName(op));
            for (std::size_t digits : kSizes) {
                const PairedFigure f = sideIndex == 0
                                           ? paired<OursIntOp, GmpOp>(op, digits, rounds, batchSeconds)
                                           : paired<BigIntOp, GmpOp>(op, digits, rounds, batchSeconds);
                std::printf(" %8.2fx %10.0f", f.ratio, f.nsPerOp);
            }
            std::printf("\n");
            std::fflush(stdout);
        }
    }
    std::printf("ComputeStringFloat / GMP (decimal fractions)\n");
    for (Op op : kDecOps) {
        std::printf("  %-11s", opName(op));
        for (std::size_t digits : kSizes) {
            const PairedFigure f = paired<OursDecOp, GmpDecOp>(op, digits, rounds, batchSeconds);
            std::printf(" %8.2fx %10.0f", f.ratio, f.nsPerOp);
        }
        std::printf("\n");
        std::fflush(stdout);
    }
}

}  // namespace

// Flags of our own, taken out before the harness sees the rest:
//   --ratio_rounds=N     paired rounds per cell of the ratio table (default 21; 0 leaves the table out)
//   --ratio_batch_ms=X   CPU milliseconds per batch (default 2)
//   --ratio_only         the table without the harness's runs
int main(int argc, char** argv) {
    int rounds = 21;
    double batchMs = 2;
    bool ratioOnly = false;
    // Defaults first, so that the harness's flags given on the command line win.
    std::vector<char*> args{argv[0]};
    std::string defaults[] = {"--benchmark_repetitions=3", "--benchmark_min_time=0.05",
                              "--benchmark_enable_random_interleaving=true",
                              "--benchmark_report_aggregates_only=true"};
    for (std::string& d : defaults) args.push_back(d.data());
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a.rfind("--ratio_rounds=", 0) == 0) {
            rounds = std::atoi(a.c_str() + 15);
        } else if (a.rfind("--ratio_batch_ms=", 0) == 0) {
            batchMs = std::atof(a.c_str() + 17);
        } else if (a == "--ratio_only") {
            ratioOnly = true;
        } else {
            args.push_back(argv[i]);
        }
    }
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
    if (benchmark::ReportUnrecognizedArguments(count, args.data())) return 1;
    if (!ratioOnly) {
        registerAll();
        benchmark::RunSpecifiedBenchmarks();
    }
    if (rounds > 0) printRatioTable(rounds, std::max(batchMs, 0.1) * 1e-3);
    benchmark::Shutdown();
    return 0;
}
