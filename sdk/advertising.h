#pragma once

// Stand-in for the advertising SDK: video placements that become ready, shows that end with a
// result, listeners told on the main thread, and a banner. It makes no network calls; what it
// "plays" is decided by its mode (the window's timers, or the headless script's `ad` lines).

#include <nlohmann/json_fwd.hpp>

#include <atomic>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace sdk {

/// How a video show ended.
enum class ShowResult { Failed, Skipped, Finished };

/// "failed", "skipped" or "finished".
std::string_view show_result_name(ShowResult result);
/// Reads "failed", "skipped" or "finished".
std::optional<ShowResult> parse_show_result(std::string_view text);

/// Where the banner sits on the screen.
enum class BannerPosition { TopLeft, TopCenter, TopRight, BottomLeft, BottomCenter, BottomRight, Center };

/// How placements become ready and how shows end.
enum class AdsMode {
  /// Every placement is ready once initialised and again as soon as a show has ended; a show
  /// lasts until end_show (the headless script's `ad` line). Deterministic.
  Ready,
  /// No placement is ever ready.
  Never,
  /// Placements become ready a short time after initialisation and after each show; a show
  /// finishes by itself after a few seconds unless skipped (the window).
  Timed,
};

/// Reads "ready" or "never" (the command line's `--ads`); nullopt for anything else.
std::optional<AdsMode> parse_ads_mode(std::string_view text);

/// Receives the SDK's notifications, always on the main thread (from Advertising::deliver).
/// The four slots are in the SDK's interface order.
class AdvertisingListener {
 public:
  virtual ~AdvertisingListener() = default;
  /// A placement became ready to show.
  virtual void OnAdReady(std::string_view placementId) = 0;
  /// The SDK reports an error (a show that could not start, for example).
  virtual void OnAdError(std::string_view message) = 0;
  /// A video started playing.
  virtual void OnAdStarted(std::string_view placementId) = 0;
  /// A video ended with `showResult`.
  virtual void OnAdFinished(std::string_view placementId, ShowResult showResult) = 0;
};

/// One call the game made, for `dump`'s `ads`: "initialise", "show" or "banner", and the
/// placement (none for the default placement, and for initialise).
struct AdCall {
  std::string call;
  std::optional<std::string> placement;
  std::string game_id;     ///< initialise only
  bool test_mode = false;  ///< initialise only
  friend bool operator==(const AdCall&, const AdCall&) = default;
};

/// What the window draws for the adverts; the backend reads it and changes nothing.
struct AdView {
  bool showing = false;   ///< a video covers the game
  std::string placement;  ///< the placement on show
  float elapsed = 0.0f;   ///< seconds the video has played
  float duration = 0.0f;  ///< seconds it plays in total unless skipped (0: until ended)
  bool banner_visible = false;
  BannerPosition banner_position = BannerPosition::BottomCenter;
  std::string banner_placement;
};

class Advertising {
 public:
  /// The name under which the default placement is reported to listeners.
  static constexpr std::string_view kDefaultPlacement = "video";
  /// Timed mode: seconds from initialisation (or the end of a show) until placements are ready.
  static constexpr float kReadyDelay = 1.5f;
  /// Timed mode: seconds a video plays before it finishes by itself.
  static constexpr float kShowSeconds = 4.0f;

  /// A fresh, uninitialised SDK. The program's session owns one and provides it to its scene.
  explicit Advertising(AdsMode mode = AdsMode::Ready);
  Advertising(const Advertising&) = delete;
  Advertising& operator=(const Advertising&) = delete;

  /// Back to a fresh, uninitialised state in `mode`: no listeners, no records, nothing queued.
  void reset(AdsMode mode = AdsMode::Ready);
  AdsMode mode() const { return mode_; }

  // ---- the SDK's calls (main thread) ----
  /// Starts the SDK for `game_id`. A second call records itself and changes nothing else.
  void initialise(std::string_view game_id, bool test_mode = false);
  bool is_initialised() const { return initialised_; }
  /// Whether a show of `placement` (none: the default placement) would play at once.
  bool is_ready(std::optional<std::string_view> placement = std::nullopt);
  /// The same answer without asking the SDK (nothing is noted), for a button's look.
  bool would_show_now() const { return ready_now(); }
  /// Shows `placement` (none: the default placement). When it is not ready, listeners get an
  /// error and a Failed finish instead.
  void show(std::optional<std::string_view> placement = std::nullopt);
  /// Registers `listener` (borrowed: remove it before it is destroyed). A second registration
  /// of the same listener keeps one.
  void add_listener(AdvertisingListener* listener);
  void remove_listener(AdvertisingListener* listener);
  bool has_listener(const AdvertisingListener* listener) const;

  /// The banner: placed once, shown once its placement is ready, never hidden.
  class Banner {
   public:
    void set_position(BannerPosition position);
    /// Shows the banner of `placement`; it appears as soon as the placement is ready.
    void show(std::string_view placement);

   private:
    friend class Advertising;
    explicit Banner(Advertising& owner) : owner_(owner) {}
    Advertising& owner_;
  };
  Banner& banner() { return banner_; }

  // ---- driving the stand-in ----
  /// Advances the Timed mode's clock by `real_seconds` (main thread, once a frame).
  void advance(float real_seconds);
  /// Ends the show on screen with `result`; false when no show is on.
  bool end_show(ShowResult result);
  /// The window's skip control: ends the show on screen as skipped.
  bool skip() { return end_show(ShowResult::Skipped); }
  /// The placement on show (the default placement's report name for none), or none.
  const std::optional<std::string>& showing() const { return showing_; }
  /// Delivers queued notifications to the listeners registered at the moment of each call.
  /// Main thread only; notifications posted meanwhile wait for the next delivery.
  void deliver();
  /// Notifications waiting for deliver().
  std::size_t queued() const;

  /// What the window draws.
  AdView view() const;
  /// Whether the banner is up (view().banner_visible, without copying the view).
  bool banner_visible() const { return banner_visible_; }
  /// Every call so far, in order.
  const std::vector<AdCall>& calls() const { return calls_; }
  /// The calls as `dump` writes them: [{"call", "placement"}, ...].
  nlohmann::ordered_json calls_json() const;

 private:
  struct Notice {
    enum class Kind { Ready, Error, Started, Finished } kind;
    std::string text;  // placement, or the error message
    ShowResult result = ShowResult::Failed;
  };
  bool ready_now() const;
  void post(Notice notice);
  void announce_if_ready();
  void note_placement(std::string_view name);

  AdsMode mode_;
  bool initialised_ = false;
  double clock_ = 0.0;     // Timed mode: seconds advanced so far
  double ready_at_ = 0.0;  // Timed mode: when placements are next ready
  double show_started_ = 0.0;
  bool announced_ = false;  // OnAdReady sent since placements last became ready
  std::optional<std::string> showing_;
  std::set<std::string, std::less<>> placements_;  // every placement the game has named
  std::vector<AdvertisingListener*> listeners_;
  std::vector<AdCall> calls_;
  bool banner_requested_ = false;
  bool banner_visible_ = false;
  BannerPosition banner_position_ = BannerPosition::BottomCenter;
  std::string banner_placement_;
  Banner banner_{*this};
  mutable std::mutex queue_mutex_;  // notifications may be posted from any thread
  std::vector<Notice> queue_;
  // Whether queue_ may hold something: written under queue_mutex_, read without it by deliver(),
  // which then takes the lock only when there is something to hand out.
  std::atomic<bool> queue_filled_{false};
};

}  // namespace sdk
