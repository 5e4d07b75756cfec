#include "popups/TutorialUI.h"

#include <chrono>
#include <cstdlib>
#include <optional>
#include <system_error>
#include <vector>

#include "base/Log.h"
#include "engine/CanvasGroup.h"
#include "engine/Image.h"
#include "engine/Node.h"
#include "engine/Texture.h"
#include "engine/Tween.h"
#include "engine/ui/Animator.h"
#include "engine/ui/Button.h"
#include "engine/text/Font.h"
#include "engine/ui/Text.h"
#include "platform/Assets.h"
#include "platform/Threads.h"
#include "popups/TutorialConfigs.h"
#include "popups/PopupParts.h"
#include "style/Parts.h"
#include "style/Style.h"

namespace game {
namespace {

constexpr engine::Vec2 kPanelSize{960, 1500};
constexpr engine::Vec2 kArtSize{810, 540};
// Below the name and the close button.
constexpr float kArtTop = 122;

// Anchors the node to a single point, so its size stays fixed and `position` is where its centre
// lies relative to that point.
void Place(engine::Node* node, engine::Vec2 anchor, engine::Vec2 position, engine::Vec2 size) {
  auto& rt = node->Rect();
  rt.anchorMin = rt.anchorMax = anchor;
  rt.pivot = {0.5f, 0.5f};
  rt.anchoredPosition = position;
  rt.sizeDelta = size;
}

// Without threads (a browser build without them) a picture decodes when its frame comes.
const std::launch kDecodePolicy = platform::HasThreads() ? std::launch::async : std::launch::deferred;

std::string PicturePath(const std::string& image) { return (platform::AssetsRoot() / image).string(); }

// The sprite on the page, or the page without its picture (and a warning) when there is none.
void SetPagePicture(engine::Image* img, const std::string& image, std::shared_ptr<engine::Sprite> sprite) {
  if (sprite) {
    img->sprite = sprite;
    return;
  }
  if (!image.empty()) base::Log::Warning("[Tutorial] page picture {0} is missing", image);
  img->Node()->SetActive(false);
  if (auto* frame = img->Node()->Parent()->Find("img_art_frame")) frame->SetActive(false);
}

void LoadPagePicture(engine::Image* img, const std::string& image) {
  SetPagePicture(img, image, image.empty() ? nullptr : engine::Sprite::Load(PicturePath(image)));
}

engine::Node* MakePage(engine::Node* pages, int index, const TutorialPage& page,
                       std::vector<TutorialUI::PendingPicture>* pending) {
  auto* node = engine::Node::Create(TutorialUI::PageClip(index), pages);
  node->Rect().Stretch();
  node->AddComponent<engine::CanvasGroup>()->alpha = index == 0 ? 1.0f : 0.0f;

  auto* frame = engine::Node::Create("img_art_frame", node);
  Place(frame, {0.5f, 1}, {0, -kArtTop - kArtSize.y / 2}, kArtSize + engine::Vec2{24, 24});
  auto* frameImg = frame->AddComponent<engine::Image>(style::RoundedSprite(), style::kArtFrame);
  frameImg->type = engine::Image::Type::Sliced;
  frameImg->raycastTarget = false;

  auto* art = engine::Node::Create("img_art", node);
  Place(art, {0.5f, 1}, {0, -kArtTop - kArtSize.y / 2}, kArtSize);
  auto* img = art->AddComponent<engine::Image>();
  img->preserveAspect = true;
  img->raycastTarget = false;
  // Pictures decode on other threads from here and show a frame at a time after the overlay opens
  // (decoding them in the opening frame made it miss its time); the panel is still transparent then.
  if (page.image.empty())
    LoadPagePicture(img, page.image);
  else
    pending->push_back({img, page.image});

  auto* title = style::MakeText(node, "txt_title", page.title, TutorialUI::kTitleSize);
  title->bold = true;
  Place(title->Node(), {0.5f, 1}, {0, -755}, {860, 110});

  auto* text = style::MakeText(node, "txt_text", page.text, TutorialUI::kTextSize);
  text->alignment = engine::ui::TextAnchor::UpperCenter;
  text->lineSpacing = 1.15f;
  Place(text->Node(), {0.5f, 1}, {0, -990}, {840, 360});
  return node;
}

// The clip of page k: it fades that page in (sliding from the right), the others out, lights its dot
// and, on the last page, swaps the next button for the closing one.
engine::ui::AnimationClip MakePageClip(int k, int count) {
  engine::ui::AnimationClip clip;
  clip.name = TutorialUI::PageClip(k);
  for (int j = 0; j < count; ++j) {
    const std::string page = "pages/" + TutorialUI::PageClip(j);
    const std::string dot = "dots/dot_" + std::to_string(j);
    if (j == k) {
      clip.tracks.push_back(engine::ui::AnimationTrack::Alpha(1, 0.25f, page).From(0.0f));
      clip.tracks.push_back(engine::ui::AnimationTrack::AnchorPos({0, 0}, 0.3f, page)
                                .From(engine::Vec2{k == 0 ? 0.0f : 90.0f, 0})
                                .WithEase(engine::Ease::OutCubic));
      clip.tracks.push_back(engine::ui::AnimationTrack::Tint(style::kPrimary, 0.2f, dot));
    } else {
      clip.tracks.push_back(engine::ui::AnimationTrack::Alpha(0, 0.12f, page));
      clip.tracks.push_back(engine::ui::AnimationTrack::Tint(style::kMuted, 0.2f, dot));
    }
  }
  clip.custom = [k, count](engine::Node* panel) -> engine::Tween {
    const bool last = k + 1 >= count;
    if (auto* next = panel->Find("btn_next")) next->SetActive(!last);
    if (auto* done = panel->Find("btn_done")) done->SetActive(last);
    return {};
  };
  return clip;
}

}  // namespace

// Names both the page's node and its clip. CurrentPage reads the number back out of it, so a
// change of the prefix has to be made there as well.
std::string TutorialUI::PageClip(int index) { return "page_" + std::to_string(index); }

TutorialUI* TutorialUI::Build(engine::Node* parent, const TutorialConfig& config) { return Make(parent, config, true); }

TutorialUI* TutorialUI::Make(engine::Node* parent, const TutorialConfig& config, bool live) {
  auto* root = style::MakeRoot("TutorialUI_" + config.id, parent);

  Parts p;
  auto* cover = engine::Node::Create("img_black_cover", root);
  cover->Rect().Stretch();
  // Catches every touch: the game under the overlay waits for it.
  p.cover = cover->AddComponent<engine::Image>();
  p.cover->color = engine::Color{0, 0, 0, 0};

  auto* panel = style::MakePanel(root, kPanelSize);
  p.panel = panel->AddComponent<engine::CanvasGroup>();

  auto* header = style::MakeText(panel, "txt_name", config.name, kNameSize, style::kSecondary);
  Place(header->Node(), {0.5f, 1}, {0, -58}, {640, 56});

  auto* pages = p.pages = engine::Node::Create("pages", panel);
  pages->Rect().Stretch();
  const int count = static_cast<int>(config.pages.size());
  std::vector<PendingPicture> pending;
  for (int i = 0; i < count; ++i) MakePage(pages, i, config.pages[static_cast<std::size_t>(i)], &pending);

  auto* dots = engine::Node::Create("dots", panel);
  Place(dots, {0.5f, 0}, {0, 250}, {static_cast<float>(count) * 48, 28});
  for (int i = 0; i < count; ++i) {
    auto* dot = engine::Node::Create("dot_" + std::to_string(i), dots);
    Place(dot, {0, 0.5f}, {24.0f + 48.0f * static_cast<float>(i), 0}, {24, 24});
    auto* img = dot->AddComponent<engine::Image>(style::RoundedSprite(), i == 0 ? style::kPrimary : style::kMuted);
    img->raycastTarget = false;
  }
  dots->SetActive(count > 1);

  auto* next = p.next = style::MakeButton(panel, "btn_next", "txt_next", kNextLabel, style::kPrimary, {420, 130});
  Place(next->Node(), {0.5f, 0}, {0, 120}, {420, 130});
  auto* done = p.done = style::MakeButton(panel, "btn_done", "txt_done", kDoneLabel, style::kPrimary, {420, 130});
  Place(done->Node(), {0.5f, 0}, {0, 120}, {420, 130});
  done->Node()->SetActive(count <= 1);
  next->Node()->SetActive(count > 1);

  auto* close = p.close = style::MakeButton(panel, "btn_close", "txt_close", kCloseLabel, style::kSecondary, {84, 84});
  Place(close->Node(), {1, 1}, {-62, -58}, {84, 84});

  auto* animator = p.animator = panel->AddComponent<engine::ui::Animator>();
  for (int i = 0; i < count; ++i) animator->AddClip(MakePageClip(i, count));
  if (count > 0) {
    animator->defaultClip = PageClip(0);
    // Added to a live node the animator has already been enabled, before it had its clips.
    animator->Play(PageClip(0));
  }

  auto* ui = root->AddComponent<TutorialUI>(p);
  ui->_pageCount = count;
  if (!live) return ui;
  ui->_pendingPictures = std::move(pending);
  for (PendingPicture& p : ui->_pendingPictures) StartDecoding(p);
  ui->Show();
  return ui;
}

void TutorialUI::Awake() {
  if (_pageCount == 0 && _parts.pages) _pageCount = static_cast<int>(_parts.pages->ChildCount());
  auto bind = [](engine::ui::Button* button, std::function<void()> action) {
    if (button) popup_parts::Bind(button, std::move(action));
  };
  bind(_parts.next, [this] { OnNextPressed(); });
  bind(_parts.done, [this] { OnDonePressed(); });
  bind(_parts.close, [this] { OnClosePressed(); });
}

void TutorialUI::OnCloned(const engine::CloneMap& map) { style::RemapParts(_parts, map); }

void TutorialUI::OnNextPressed() { Next(); }
void TutorialUI::OnDonePressed() { Hide(); }
void TutorialUI::OnClosePressed() { Hide(); }

namespace {
// Pictures decoding ahead of their overlay (no image yet).
std::vector<TutorialUI::PendingPicture>& PrefetchedPictures() {
  static std::vector<TutorialUI::PendingPicture> pictures;
  return pictures;
}
// Pictures decoded and handed to the renderer in idle time, kept until the next prefetch.
std::vector<std::shared_ptr<engine::Texture>>& UploadedPictures() {
  static std::vector<std::shared_ptr<engine::Texture>> textures;
  return textures;
}
}  // namespace

void TutorialUI::Prefetch(const TutorialConfig& config) {
  auto& prefetched = PrefetchedPictures();
  prefetched.clear();  // waits for an earlier tutorial's, if any are still decoding
  UploadedPictures().clear();
  for (const TutorialPage& page : config.pages) {
    if (page.image.empty()) continue;
    PendingPicture p{{}, page.image, {}};
    StartDecoding(p);
    if (p.decoding.valid()) prefetched.push_back(std::move(p));
  }
}

namespace {
bool Deferred(const TutorialUI::PendingPicture& p) {
  return p.decoding.valid() && p.decoding.wait_for(std::chrono::seconds(0)) == std::future_status::deferred;
}
}  // namespace

bool TutorialUI::DecodeOnePrefetched() {
  auto& prefetched = PrefetchedPictures();
  for (auto it = prefetched.begin(); it != prefetched.end(); ++it) {
    if (!Deferred(*it)) continue;
    // A deferred decoding runs here; the picture goes to the renderer too, so the overlay finds it in
    // memory (on the same frame as before) and its frame uploads nothing.
    std::optional<engine::Texture::Decoded> decoded = it->decoding.get();
    if (decoded) {
      if (auto texture = engine::Texture::Adopt(PicturePath(it->path), std::move(*decoded))) {
        texture->BackendId();
        UploadedPictures().push_back(std::move(texture));
      }
    }
    prefetched.erase(it);
    break;
  }
  return DecodeWaiting();
}

namespace {
struct TextsToWarm {
  std::optional<TutorialConfig> config;
  engine::NodeHandle parent;
};
TextsToWarm& PrefetchedTexts() {
  static TextsToWarm texts;
  return texts;
}
}  // namespace

void TutorialUI::PrefetchTexts(const TutorialConfig& config, engine::Node* parent) {
  if (!parent) return;
  PrefetchedTexts() = {config, parent->Handle()};
}

bool TutorialUI::TextsWaiting() { return PrefetchedTexts().config.has_value(); }

void TutorialUI::WarmPrefetchedTexts() {
  TextsToWarm texts = std::move(PrefetchedTexts());
  PrefetchedTexts() = {};
  engine::Node* parent = texts.parent.Get();
  if (!texts.config || !parent) return;
  // Under the real parent, for the same canvas scale and sizes; inactive, so nothing of it runs.
  auto* holder = engine::Node::Create("_TutorialTexts", parent);
  holder->SetActive(false);
  Make(holder, *texts.config, false);
  popup_parts::WarmForFirstFrame(*holder);
  engine::DestroyImmediate(holder);
  auto& fonts = engine::text::FontLibrary::Default();
  for (int i = 0; i < fonts.PageCount(); ++i)
    if (engine::Texture* page = fonts.Page(i)) page->BackendId();
}

bool TutorialUI::DecodeWaiting() {
  for (const PendingPicture& p : PrefetchedPictures())
    if (Deferred(p)) return true;
  return false;
}

void TutorialUI::StartDecoding(PendingPicture& p) {
  auto& prefetched = PrefetchedPictures();
  for (auto it = prefetched.begin(); it != prefetched.end(); ++it) {
    if (it->path != p.path) continue;
    p.decoding = std::move(it->decoding);
    prefetched.erase(it);
    return;
  }
  const std::string path = PicturePath(p.path);
  if (engine::Texture::Loaded(path)) return;  // shown again: still in memory
  try {
    p.decoding = std::async(kDecodePolicy, [path] {
      return kDecodePolicy == std::launch::async ? engine::Texture::DecodeOffThread(path)
                                                 : engine::Texture::Decode(path);
    });
  } catch (const std::system_error&) {
    p.decoding = std::async(std::launch::deferred, [path] { return engine::Texture::Decode(path); });
  }
}

void TutorialUI::ShowPicture(PendingPicture& p) {
  engine::Image* img = p.image.Get();
  if (!p.decoding.valid()) {
    if (img) LoadPagePicture(img, p.path);
    return;
  }
  // Finished in the frames since the overlay was built, as a rule; the frame a picture shows in
  // stays the same whatever the threads did, so headless runs draw the same frames.
  std::optional<engine::Texture::Decoded> decoded = p.decoding.get();
  if (!img) return;
  const std::string path = PicturePath(p.path);
  std::shared_ptr<engine::Texture> texture = decoded ? engine::Texture::Adopt(path, std::move(*decoded)) : nullptr;
  SetPagePicture(img, p.path, texture ? engine::Sprite::Create(texture, {}, texture->Name()) : nullptr);
}

void TutorialUI::Update() {
  // One a frame, from the frame after the opening one.
  if (_pendingPictures.empty()) return;
  PendingPicture p = std::move(_pendingPictures.front());
  _pendingPictures.erase(_pendingPictures.begin());
  ShowPicture(p);
}

void TutorialUI::LoadPendingPictures() {
  for (PendingPicture& p : _pendingPictures) ShowPicture(p);
  _pendingPictures.clear();
}

int TutorialUI::CurrentPage() const {
  if (!_parts.animator) return 0;
  const std::string& clip = _parts.animator->CurrentClip();
  if (clip.rfind("page_", 0) != 0) return 0;
  return std::atoi(clip.c_str() + 5);
}

void TutorialUI::Show() {
  Node()->SetActive(true);
  _closing = false;
  if (_parts.panel) {
    _parts.panel->alpha = 0;
    _parts.panel->Node()->Rect().localScale = {kPanelScaleFrom, kPanelScaleFrom};
    engine::Tweens::Fade(_parts.panel, 1, kShowSeconds);
    engine::Tweens::Scale(_parts.panel->Node(), 1, kShowSeconds).SetEase(engine::Ease::OutBack);
  }
  if (_parts.cover) {
    _parts.cover->color.a = 0;
    engine::Tweens::Fade(_parts.cover, kCoverAlpha, kShowSeconds);
  }
}

void TutorialUI::Hide() {
  if (_closing) return;
  _closing = true;
  if (!hideAnim) {
    Close();
    return;
  }
  auto seq = engine::Tweens::NewSequence();
  if (_parts.cover) {
    engine::Tweens::Kill(_parts.cover);
    seq.Insert(0, engine::Tweens::Fade(_parts.cover, 0, kHideSeconds));
  }
  if (_parts.panel) {
    engine::Tweens::Kill(_parts.panel);
    engine::Tweens::KillNode(_parts.panel->Node());
    seq.Insert(0, engine::Tweens::Fade(_parts.panel, 0, kHideSeconds));
    seq.Insert(0, engine::Tweens::Scale(_parts.panel->Node(), kPanelScaleFrom, kHideSeconds));
  }
  // No link to the overlay's node: the sequence itself ends by destroying it.
  seq.OnComplete([handle = Node()->Handle(), this] {
    if (handle.Get()) Close();
  });
}

void TutorialUI::Next() {
  if (!_parts.animator || _closing) return;
  // The last page has no clip after it; its button closes instead.
  const int next = CurrentPage() + 1;
  if (next >= _pageCount) return;
  LoadPendingPictures();  // a quick reader may turn the page before its picture's frame came
  // Pointed here rather than by the clip: a clip that remaps the trigger it was started by would
  // change the name the animator is still reading.
  _parts.animator->MapTrigger(kNextTrigger, PageClip(next));
  _parts.animator->SetTrigger(kNextTrigger);
}

void TutorialUI::Close() {
  // Destruction is deferred, so the members can still be used while the listeners run, and the
  // node already counts as pending destruction for them.
  engine::Destroy(Node());
  OnClosed.Invoke();
}

}  // namespace game
