// check: the validator's report, every level's uniqueness and the content rules. Names and facts are
// measured with the game's font as its labels lay them out, so the check runs in the drawing program.
#include <cstdio>

#include "Drawing.h"
#include "base/Log.h"
#include "engine/text/Font.h"
#include "engine/text/RichText.h"
#include "engine/text/TextLayout.h"
#include "puzzle/CatalogueCheck.h"

namespace levels {
namespace {

// Texts set in the game's own font, laid out as its labels lay them out.
class FontMeasure : public game::CatalogueCheck::TextMeasure {
 public:
  explicit FontMeasure(engine::text::FontLibrary& font) : _font(font) {}
  float Width(const std::string& text, float fontSize, bool bold) override {
    return _layouter.PreferredWidth(Spans(text, bold), Settings(fontSize, 0, 1), _font);
  }
  float Height(const std::string& text, float fontSize, bool bold, float width, float lineSpacing) override {
    return _layouter.PreferredHeight(Spans(text, bold), Settings(fontSize, width, lineSpacing), _font);
  }

 private:
  static std::vector<engine::text::RichSpan> Spans(const std::string& text, bool bold) {
    engine::text::RichSpan span;
    span.text = engine::text::DecodeUtf8(text);
    span.bold = bold;
    return {span};
  }
  static engine::text::TextLayoutSettings Settings(float fontSize, float width, float lineSpacing) {
    engine::text::TextLayoutSettings settings;
    settings.fontSize = fontSize;
    settings.width = width;
    settings.lineSpacing = lineSpacing;
    return settings;
  }
  engine::text::FontLibrary& _font;
  engine::text::TextLayouter _layouter;
};

int CheckReport(const Args& args) {
  Session session(args.assets, true);
  if (!session.loaded) return 1;
  // Catalogue problems were logged as "[Catalogue] ..." lines already.
  int failing = static_cast<int>(session.problems.size());
  int levels = 0;
  game::CatalogueCheck::ForEachLevel(session.configs,
                                     [&](const game::LevelConfigPtr&, const std::string&) { ++levels; });
  auto failures = game::CatalogueCheck::CheckLevels(session.configs);
  auto rules = game::CatalogueCheck::ReadDifficultyRules(ReadCatalogueJson(args.assets));
  for (auto& failure : game::CatalogueCheck::CheckDifficulty(session.configs, rules))
    failures.push_back(std::move(failure));
  // Text lengths are measured with the game's font; an estimate stands in when it can not be read.
  auto& font = engine::text::FontLibrary::Default();
  FontMeasure fontMeasure(font);
  game::CatalogueCheck::EstimatedTextMeasure estimate;
  game::CatalogueCheck::TextMeasure& measure =
      font.Ok() ? static_cast<game::CatalogueCheck::TextMeasure&>(fontMeasure) : estimate;
  game::CatalogueCheck::ContentRules content;
  for (auto& failure : game::CatalogueCheck::CheckContent(session.configs, content, measure))
    failures.push_back(std::move(failure));
  for (const auto& failure : failures) std::printf("%s: %s\n", failure.levelId.c_str(), failure.reason.c_str());
  failing += static_cast<int>(failures.size());
  std::printf("%d levels checked, %d problems\n", levels, failing);
  return failing == 0 ? 0 : 1;
}

// The check's report is its output: log lines (the validator's warnings among them) go to stdout as
// written, followed by one line per failing level.
int Check(const Args& args) {
  if (!args.rest.empty()) return Usage();
  base::Log::SetStderr(false);
  const auto sink = base::Log::AddSink([](const base::LogEntry& entry) {
    std::fprintf(stdout, "%s\n", entry.message.c_str());
    std::fflush(stdout);
  });
  const int status = CheckReport(args);
  base::Log::RemoveSink(sink);
  return status;
}

const CommandRegistration kCheck{CheckCommand(Check)};

}  // namespace
}  // namespace levels
