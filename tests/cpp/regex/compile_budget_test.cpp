// The budget's rules as plain integers: which step decides a pattern, and
// that no tally is ever spent past its bound.

#include "regex/compile_budget.h"

#include <gtest/gtest.h>

namespace {

using regex::CompileBudget;
using regex::kCompileWork;
using regex::kMaxInstructions;
using regex::SizeVerdict;

TEST(CompileBudget, VerdictFromBounds) {
  struct Row {
    std::uint64_t spent;  // of the compile budget, before
    std::uint64_t least;
    std::uint64_t most;
    std::uint64_t parse_work;
    SizeVerdict verdict;
  };
  const Row rows[] = {
      // Bounds that settle it never look at the budget.
      {0, 0, 10, 10, SizeVerdict::fits},
      {kCompileWork, 0, kMaxInstructions, 10, SizeVerdict::fits},
      {kCompileWork, kMaxInstructions + 1, kMaxInstructions + 1, 10, SizeVerdict::too_large},
      {0, kMaxInstructions + 1, ~0ull, ~0ull, SizeVerdict::too_large},
      // A least count at the limit is no verdict.
      {0, kMaxInstructions, kMaxInstructions + 1, 0, SizeVerdict::compile},
      // A compile is paid for with the whole limit, however large the bound:
      // the first of a call, its parse up to the room the budget keeps.
      {0, 0, ~0ull, regex::kFirstCompileParseWork, SizeVerdict::compile},
      {0, 0, ~0ull, regex::kFirstCompileParseWork + 1, SizeVerdict::undecided},
      {0, 0, kMaxInstructions + 1, 0, SizeVerdict::compile},
      // After one compile at the limit, what is left pays for no second.
      {kMaxInstructions, 0, kMaxInstructions + 1, 0, SizeVerdict::undecided},
      {kCompileWork - kMaxInstructions, 0, kMaxInstructions + 1, 0, SizeVerdict::compile},
      {kCompileWork - kMaxInstructions + 1, 0, kMaxInstructions + 1, 0, SizeVerdict::undecided},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << "spent " << row.spent << " least " << row.least << " most " << row.most
                                    << " parse " << row.parse_work);
    CompileBudget budget;
    budget.compile().spend(row.spent);
    EXPECT_EQ(budget.size_verdict(row.least, row.most, row.parse_work), row.verdict);
  }
}

TEST(CompileBudget, TalliesStopAtTheirBounds) {
  regex::Tally tally(100);
  EXPECT_TRUE(tally.affords(100));
  tally.spend(60);
  EXPECT_EQ(tally.left(), 40u);
  EXPECT_FALSE(tally.affords(41));
  tally.spend(~0ull);
  EXPECT_EQ(tally.left(), 0u);
  EXPECT_TRUE(tally.affords(0));
  // The two budgets are apart: measuring spends nothing of the compiles'.
  CompileBudget budget;
  budget.measure().spend(~0ull);
  EXPECT_EQ(budget.compile().left(), kCompileWork);
  EXPECT_EQ(budget.size_verdict(0, kMaxInstructions + 1, 0), SizeVerdict::compile);
}

}  // namespace
