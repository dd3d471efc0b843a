// Decimal-string arithmetic against GMP, both from decimal text to decimal text, at 20, 200 and 2,000
// digits; the game's own big integer runs the same work for reference. After the runs a table gives each
// operation's median CPU time as a ratio to GMP's (below 1: faster than GMP).
//
// The runs are repeated and interleaved at random, so a slow spell of a shared machine falls on both
// sides; the defaults (below) can be overridden with the usual --benchmark_* flags.
#include <gmp.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <random>
#include <string>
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

void computeString(benchmark::State& state, Op op, std::size_t digits) {
    const Operands o = operands(op, digits);
    for (auto _ : state) {
        if (op == Op::Text) {
            const ComputeStringInt a(o.a);
            std::string text = a.ToString();
            benchmark::DoNotOptimize(text.data());
            continue;
        }
        const ComputeStringInt a(o.a), b(o.b);
        if (op == Op::Cmp) {
            bool r = a < b;
            benchmark::DoNotOptimize(r);
            continue;
        }
        ComputeStringInt r;
        switch (op) {
            case Op::Add:
                r = a + b;
                break;
            case Op::Sub:
                r = a - b;
                break;
            case Op::Mul:
                r = a * b;
                break;
            case Op::Div:
                r = a / b;
                break;
            case Op::Mod:
                r = a % b;
                break;
            default:
                break;
        }
        benchmark::DoNotOptimize(r.Body.data());
    }
}

void gmp(benchmark::State& state, Op op, std::size_t digits) {
    const Operands o = operands(op, digits);
    mpz_t a, b, r;
    mpz_inits(a, b, r, nullptr);
    std::string out;
    for (auto _ : state) {
        mpz_set_str(a, o.a.c_str(), 10);
        if (op == Op::Text) {
            out.resize(mpz_sizeinbase(a, 10) + 2);
            mpz_get_str(out.data(), 10, a);
            benchmark::DoNotOptimize(out.data());
            continue;
        }
        mpz_set_str(b, o.b.c_str(), 10);
        if (op == Op::Cmp) {
            bool less = mpz_cmp(a, b) < 0;
            benchmark::DoNotOptimize(less);
            continue;
        }
        switch (op) {
            case Op::Add:
                mpz_add(r, a, b);
                break;
            case Op::Sub:
                mpz_sub(r, a, b);
                break;
            case Op::Mul:
                mpz_mul(r, a, b);
                break;
            case Op::Div:
                mpz_tdiv_q(r, a, b);
                break;
            case Op::Mod:
                mpz_tdiv_r(r, a, b);
                break;
            default:
                break;
        }
        out.resize(mpz_sizeinbase(r, 10) + 2);
        mpz_get_str(out.data(), 10, r);
        benchmark::DoNotOptimize(out.data());
    }
    mpz_clears(a, b, r, nullptr);
}

void bigInt(benchmark::State& state, Op op, std::size_t digits) {
    const Operands o = operands(op, digits);
    for (auto _ : state) {
        const BigInt a = *BigInt::parse(o.a);
        if (op == Op::Text) {
            std::string text = a.toString();
            benchmark::DoNotOptimize(text.data());
            continue;
        }
        const BigInt b = *BigInt::parse(o.b);
        if (op == Op::Cmp) {
            bool r = a < b;
            benchmark::DoNotOptimize(r);
            continue;
        }
        BigInt r;
        switch (op) {
            case Op::Add:
                r = a + b;
                break;
            case Op::Sub:
                r = a - b;
                break;
            case Op::Mul:
                r = a * b;
                break;
            case Op::Div:
                r = a / b;
                break;
            case Op::Mod:
                r = a % b;
                break;
            default:
                break;
        }
        std::string text = r.toString();
        benchmark::DoNotOptimize(text.data());
    }
}

constexpr const char* kSides[] = {"ComputeString", "GMP", "BigInt"};

std::string benchName(Op op, std::size_t digits, const char* side) {
    return std::string(opName(op)) + "/" + std::to_string(digits) + "/" + side;
}

// Passes every run on to the console and keeps the CPU time per iteration of each repetition.
class RatioReporter : public benchmark::ConsoleReporter {
  public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.error_occurred) continue;
            const std::string& name = run.run_name.function_name;
            if (run.run_type == Run::RT_Iteration) {
                cpu_[name].push_back(run.GetAdjustedCPUTime());
            } else if (run.aggregate_name == "median") {
                medians_[name] = run.GetAdjustedCPUTime();
            }
        }
    }

    void printTable() const {
        std::printf("\nMedian CPU time per operation, text in and out included, as a ratio to GMP\n");
        std::printf("%-13s", "operation");
        for (std::size_t digits : kSizes) std::printf(" %12zu digits", digits);
        std::printf("\n");
        for (const char* side : {kSides[0], kSides[2]}) {
            std::printf("%s / GMP\n", side);
            for (Op op : kOps) {
                std::printf("  %-11s", opName(op));
                for (std::size_t digits : kSizes) {
                    const double ours = median(benchName(op, digits, side));
                    const double theirs = median(benchName(op, digits, "GMP"));
                    if (ours > 0 && theirs > 0) {
                        std::printf(" %8.2fx %9.0f", ours / theirs, ours);
                    } else {
                        std::printf(" %19s", "-");
                    }
                }
                std::printf("\n");
            }
        }
        std::printf("(each cell: the ratio, then this side's median in ns)\n");
    }

  private:
    // The harness's own median when it reported one (--benchmark_report_aggregates_only), else ours.
    double median(const std::string& name) const {
        if (const auto m = medians_.find(name); m != medians_.end()) return m->second;
        const auto it = cpu_.find(name);
        if (it == cpu_.end() || it->second.empty()) return 0;
        std::vector<double> v = it->second;
        std::sort(v.begin(), v.end());
        const std::size_t n = v.size();
        return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
    }

    std::map<std::string, std::vector<double>> cpu_;
    std::map<std::string, double> medians_;
};

void registerAll() {
    for (Op op : kOps) {
        for (std::size_t digits : kSizes) {
            benchmark::RegisterBenchmark(benchName(op, digits, kSides[0]).c_str(), computeString, op, digits);
            benchmark::RegisterBenchmark(benchName(op, digits, kSides[1]).c_str(), gmp, op, digits);
            benchmark::RegisterBenchmark(benchName(op, digits, kSides[2]).c_str(), bigInt, op, digits);
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    // Defaults first, so that flags given on the command line win.
    std::vector<char*> args{argv[0]};
    std::string defaults[] = {"--benchmark_repetitions=5", "--benchmark_min_time=0.05",
                              "--benchmark_enable_random_interleaving=true", "--benchmark_time_unit=ns"};
    for (std::string& d : defaults) args.push_back(d.data());
    for (int i = 1; i < argc; ++i) args.push_back(argv[i]);
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
    if (benchmark::ReportUnrecognizedArguments(count, args.data())) return 1;
    registerAll();
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printTable();
    benchmark::Shutdown();
    return 0;
}
