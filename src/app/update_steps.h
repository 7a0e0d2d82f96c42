#pragma once
// The steps of an update as they happen, told to whoever shows them: run
// mode's screen, the watch's log, CHECK's lines.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/files.h"
#include "bulletin/art_template.h"
#include "bulletin/board_files.h"
#include "caller/caller_fields.h"
#include "caller/caller_record.h"
#include "caller/history.h"
#include "caller/interbbs.h"

namespace briskole {

struct IlcPost;  // interbbs_update.h

// The steps of an update as they happen: the screen's lines, the notices
// for standard error, and what each step of the plan found, which CHECK
// shows a line each.
class UpdateSteps {
 public:
  enum class Bulletin { rip, ans, asc, lists, interbbs, boards, page };
  // Notices go to `notices`, in order.
  explicit UpdateSteps(std::vector<std::string>& notices) : notices_(notices) {}
  virtual ~UpdateSteps() = default;

  // Before the record is read, and before each bulletin or set of lists is made.
  virtual void readingRecord(const std::string& lastonPath) { (void)lastonPath; }
  virtual void writing(Bulletin bulletin) { (void)bulletin; }
  // A line for standard error: a created last-callers file, a damaged history.
  virtual void notice(std::string text) { notices_.push_back(std::move(text)); }
  // The caller can not be posted: `cause` says why. `posting` says that
  // this update had a caller to post (the run's notice); without, only
  // CHECK tells.
  virtual void postRefused(const std::string& cause, bool posting) {
    if (posting) notice("the caller was not posted to the InterBBS area: " + cause);
  }

  // What the steps of the plan found, each once it is done.
  virtual void recordRead(const std::string& lastonPath, const LastCaller& last, const CallerFields& fields) {
    (void)lastonPath, (void)last, (void)fields;
  }
  virtual void templateRead(const std::string& path, std::string_view setting, std::string_view part,
                            const std::optional<ArtTemplate>& art) {
    (void)path, (void)setting, (void)part, (void)art;
  }
  // The web page's font, `bytes` of a WOFF2 or TrueType font.
  virtual void fontRead(const std::string& path, std::string_view bytes) { (void)path, (void)bytes; }
  // `history` is null when there is none yet.
  virtual void historyRead(const std::string& path, const History* history) { (void)path, (void)history; }
  // The InterBBS area at `base` read, once an update; `withPost`: the post
  // this update makes is among what was read. A run notices what was
  // damaged and what was skipped, one line each.
  virtual void areaRead(const std::string& base, const IlcRead& read, bool withPost) {
    (void)withPost;
    for (const std::string& damage : read.damage) notice(base + ": " + damage);
    if (std::string skipped = ilcSkipNotice(read.counts); !skipped.empty()) notice(base + ": " + skipped);
  }
  // The update posts `caller` as `post` says.
  virtual void postPlanned(const CallerRecord& caller, const IlcPost& post) { (void)caller, (void)post; }
  virtual void filePlanned(const BoardFile& file, const ReplacementLook& look) { (void)file, (void)look; }

 private:
  std::vector<std::string>& notices_;
};

}  // namespace briskole
