/*
 * Exercises a process-wide cache whose entries have a lifespan in seconds and an optional
 * category. Its state is static, so the fixture resets it before and after a test. The installed
 * clock reads the member now, so a test makes time pass by adding to it.
 */
#include "core/MemCache.h"

#include <gtest/gtest.h>

#include <string>

namespace core {
namespace {

class MemCacheTest : public ::testing::Test {
 protected:
  void SetUp() override {
    MemCache::Reset();
    MemCache::SetClock([this] { return now; });
  }
  void TearDown() override {
    // The installed clock captures this fixture, so it has to be removed before the fixture is
    // destroyed.
    MemCache::SetClock(nullptr);
    MemCache::Reset();
  }
  std::int64_t now = 1'700'000'000;
};

TEST_F(MemCacheTest, EntryExpiresAfterItsLifespanButNotAtItsLastSecond) {
  MemCache::Set("hint", 3, 5);
  MemCache::Set(MemCache::kSelectLevelId, "animals_3");  // default lifespan: the process
  now += 5;
  EXPECT_EQ(MemCache::Get<int>("hint"), 3);  // expiring exactly now still counts
  now += 1;
  EXPECT_EQ(MemCache::Get<int>("hint"), std::nullopt);
  EXPECT_EQ(MemCache::Count(), 1u);  // Get dropped the expired entry
  now += 60LL * 60 * 24 * 365 * 50;
  EXPECT_EQ(MemCache::Get<std::string>(MemCache::kSelectLevelId), "animals_3");
}

TEST_F(MemCacheTest, SetReplacesAndGetMayRemove) {
  MemCache::Set("k", std::string("a"), 2);
  MemCache::Set("k", std::string("b"));  // replaces, with the new (infinite) lifespan
  // This is past the first lifespan of 2, so "b" can be read only if the replacement did not
  // inherit it.
  now += 10;
  EXPECT_EQ(MemCache::Get<std::string>("k"), "b");
  EXPECT_EQ(MemCache::Get<std::string>("k", true), "b");
  EXPECT_EQ(MemCache::Get<std::string>("k"), std::nullopt);
}

TEST_F(MemCacheTest, EmptyKeyOrMissingDataIsIgnored) {
  MemCache::Set("", 1);
  MemCache::Set("none", std::any());
  // A std::string can't be built from a null pointer, so null has to be caught before any
  // conversion.
  MemCache::Set("null text", static_cast<const char*>(nullptr));
  EXPECT_EQ(MemCache::Count(), 0u);
}

TEST_F(MemCacheTest, DataOfAnotherTypeIsAFailure) {
  MemCache::Set(MemCache::kSelectLevelId, "x");
  EXPECT_THROW(MemCache::Get<int>(MemCache::kSelectLevelId), base::Failure);
  EXPECT_TRUE(MemCache::Contains(MemCache::kSelectLevelId));
}

TEST_F(MemCacheTest, ClearRemovesExactlyOneCategory) {
  MemCache::Set("plain1", 1);
  MemCache::Set("plain2", 2, 100);
  MemCache::Set("menu1", 3, std::string("menu"));
  MemCache::Set("menu2", 4, 100, std::string("menu"));
  MemCache::Set("game", 5, std::string("game"));

  // nullopt selects the entries that have no category, whatever their lifespan; it does not mean
  // all entries.
  MemCache::Clear(std::nullopt);
  EXPECT_FALSE(MemCache::Contains("plain1"));
  EXPECT_FALSE(MemCache::Contains("plain2"));
  EXPECT_EQ(MemCache::Count(), 3u);

  MemCache::Clear(std::string("menu"));
  EXPECT_EQ(MemCache::Count(), 1u);
  EXPECT_EQ(MemCache::Get<int>("game"), 5);
}

}  // namespace
}  // namespace core
