// Chat lines, server text classification, job-board lines and text panels.
#include <ctime>

#include "core/Rename.h"
#include "net/World.h"

namespace net {

namespace {

// Lines tagged with one of these names get kind 1 and may carry a speaker; the match is exact and
// case-sensitive.
constexpr const char* kKnownChannels[] = {"Fleet", "Civil", "News", "Help", "Faction", "Global", "Colony", "Planet"};
constexpr std::size_t kPanelLines = 60;
constexpr std::size_t kPanelLineSize = 128;
// 4 + 60 * 128 = 7684 bytes: the panel id word, then the fixed-size lines. ApplyPanel ignores a
// shorter payload.
constexpr std::size_t kPanelSize = 4 + kPanelLines * kPanelLineSize;
constexpr std::size_t kPostedMax = 600;
// Job lines gathered before their closing line: beyond these the newer ones are refused.
constexpr std::size_t kJobLines = 256;
constexpr std::size_t kJobBytes = 256 * 1024;
// Chat text kept for the saved world; beyond it the oldest quarter goes.
constexpr std::size_t kChatTextBytes = std::size_t(4) << 20;

std::size_t TextBytes(const ChatLine& l) { return l.channel.size() + l.speaker.size() + l.text.size(); }

bool StartsWith(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

bool IsKnownChannel(const std::string& c) {
  for (const char* k : kKnownChannels)
    if (c == k) return true;
  return false;
}

}  // namespace

void World::AddChat(ChatLine line) {
  chatBytes_ += TextBytes(line);
  chat_.push_back(std::move(line));
  // Past kChatMax lines a block of kChatDrop goes at once; then single old lines go until the text
  // fits kChatBytes. That second loop stops before the newest line, even if it alone is over the
  // limit.
  std::size_t drop = chat_.size() > kChatMax ? kChatDrop : 0;
  std::size_t bytes = chatBytes_;
  for (std::size_t i = 0; i < drop; ++i) bytes -= TextBytes(chat_[i]);
  while (bytes > kChatBytes && drop + 1 < chat_.size()) bytes -= TextBytes(chat_[drop++]);
  chat_.erase(chat_.begin(), chat_.begin() + std::ptrdiff_t(drop));
  chatBytes_ = bytes;
}

void World::KeepChatText(std::string line) {
  chatTextBytes_ += line.size() + 1;
  chatText_.push_back(std::move(line));
  // Trimming goes down to three quarters, 3 of the 4 MiB, so about 1 MiB can be added before the
  // front is erased again. The newest line stays whatever its size.
  if (chatTextBytes_ <= kChatTextBytes) return;
  std::size_t drop = 0;
  while (drop + 1 < chatText_.size() && chatTextBytes_ > kChatTextBytes * 3 / 4)
    chatTextBytes_ -= chatText_[drop++].size() + 1;
  chatText_.erase(chatText_.begin(), chatText_.begin() + std::ptrdiff_t(drop));
}

// Expects mu_ to be held, as PostSystem does; locking it again here would deadlock.
void World::AddSystemLine(const std::string& speaker, const std::string& text) {
  ChatLine line;
  line.number = nextChat_++;
  line.time = i64(std::time(nullptr));
  line.kind = 2;
  line.speaker = speaker;
  line.text = text;
  AddChat(std::move(line));
}

void World::PostSystem(const std::string& speaker, const std::string& text) {
  std::lock_guard<std::mutex> l(mu_);
  AddSystemLine(speaker, text);
}

std::vector<ChatLine> World::ChatTail(std::size_t n) const {
  std::lock_guard<std::mutex> l(mu_);
  std::size_t from = chat_.size() > n ? chat_.size() - n : 0;
  return std::vector<ChatLine>(chat_.begin() + std::ptrdiff_t(from), chat_.end());
}

std::vector<std::string> World::JobBoard(int* counter) const {
  std::lock_guard<std::mutex> l(mu_);
  if (counter) *counter = jobCount_;
  return jobBoard_;
}

// "[Fleet] Ann: hello" gives channel "Fleet", speaker "Ann", text "hello" and kind 1. With ">> "
// in front it is a notice: kind 2, no speaker, and "Ann: hello" stays whole. A tag of up to 22
// characters is cut from the text even when the channel is unknown; a longer one stays in it.
void World::AddServerLine(ChatLine& line, std::string text) {
  bool notice = false;
  if (StartsWith(text, ">> ")) {
    text.erase(0, 3);
    notice = true;
  }
  if (StartsWith(text, "[VL] ")) text.erase(0, 5);
  std::string channel;
  if (!text.empty() && text[0] == '[') {
    std::size_t close = text.find(']');
    if (close != std::string::npos && close >= 1 && close <= 23) {
      channel = text.substr(1, close - 1);
      std::size_t from = close + 1;
      while (from < text.size() && text[from] == ' ') ++from;
      text.erase(0, from);
    }
  }
  bool known = IsKnownChannel(channel);
  bool tell = StartsWith(channel, "Tell");
  std::string speaker;
  if (!notice && (known || tell)) {
    std::size_t colon = text.find(": ");
    if (colon != std::string::npos && colon < 48) {
      speaker = text.substr(0, colon);
      text.erase(0, colon + 2);
    }
  }
  line.channel = channel;
  line.text = core::Rename(std::move(text));
  line.speaker = core::Rename(std::move(speaker));
  line.kind = notice ? 2 : tell ? 3 : known ? 1 : 2;
  // Both sides renamed: the own name may itself hold an older name.
  if (known && !line.speaker.empty()) line.own = line.speaker == core::Rename(NameOf(ownId_));
}

// Returns true when the line belongs to the job board and so must not reach the chat. "H" and "E"
// lines empty the pending list before joining it; a "Z" line publishes the list and raises
// jobCount_, even when the list was too full to take the "Z" line itself.
bool World::TakeJobLine(const std::string& text) {
  std::size_t at = text.find("#OVJ ");
  if (at == std::string::npos || at > 8) return false;
  std::string job = text.substr(at + 5);
  if (StartsWith(job, "H") || StartsWith(job, "E")) jobPending_.clear();
  std::size_t held = job.size();
  for (const std::string& j : jobPending_) held += j.size();
  if (jobPending_.size() < kJobLines && held <= kJobBytes)
    jobPending_.push_back(job);
  else if (!StartsWith(job, "Z"))
    return true;  // an endless board: taken, not kept
  if (StartsWith(job, "Z")) {
    jobBoard_ = jobPending_;
    jobPending_.clear();
    ++jobCount_;
  }
  return true;
}

void World::ApplyPanel(const std::vector<u8>& p) {
  if (p.size() < kPanelSize) return;
  u32 panel = Word(p, 0);
  std::vector<std::string> lines(kPanelLines);
  for (std::size_t i = 0; i < kPanelLines; ++i) {
    // Trailing blanks go before lines are compared, so a change in padding alone does not make an
    // old line look new.
    std::string s = core::Rename(RawText(p, 4 + kPanelLineSize * i, kPanelLineSize));
    while (!s.empty() && (s.back() == ' ' || s.back() == '\r')) s.pop_back();
    lines[i] = std::move(s);
  }
  std::map<std::string, int>& previous = panelCounts_[panel];
  // A panel that arrived blank also has no counts; panelsSeen_ keeps it from being taken for a
  // first showing again.
  bool first = previous.empty() && !panelsSeen_.count(panel);
  panelsSeen_.insert(panel);
  std::size_t panelBytes = 0;
  for (const std::string& s : lines) panelBytes += s.size() + sizeof(std::string);
  panelAges_.Put(panel, panelBytes);
  std::map<std::string, int> current;
  for (const std::string& s : lines)
    if (!s.empty()) ++current[s];

  std::map<std::string, int> seen;
  bool haveLast = false;  // the newest chat line came from this panel
  for (const std::string& s : lines) {
    if (s.empty()) continue;
    // Counts tell a repeated text from an old one: if "A" stood once before and now stands twice,
    // occurrence 0 is skipped and occurrence 1 is posted. A first showing has no counts, so it is
    // checked against texts posted earlier from panels.
    int occurrence = seen[s]++;
    if (first) {
      if (panelPosted_.count(s)) continue;
    } else {
      auto prev = previous.find(s);
      if (prev != previous.end() && occurrence < prev->second) continue;
    }
    ParseHardpointLine(s);
    if (TakeJobLine(s)) continue;
    if (StartsWith(s, "  ") && haveLast) {
      // A line indented by two spaces continues the chat line posted just before it in this call.
      // One blank replaces the two, hence size - 1 more bytes in chatBytes_.
      chat_.back().text += ' ' + s.substr(2);
      chatBytes_ += s.size() - 1;
      panelPosted_.insert(s);
      continue;
    }
    ChatLine line;
    line.number = nextChat_++;
    line.time = i64(std::time(nullptr));
    AddServerLine(line, s);
    panelPosted_.insert(s);
    if (panelPosted_.size() > kPostedMax) panelPosted_.clear();
    AddChat(std::move(line));
    haveLast = true;
  }
  // Stored before Trim, whose callback erases from the map that `previous` refers into. A panel
  // dropped there counts as a first showing when it returns.
  previous = std::move(current);
  panelAges_.Trim(panel, [this](u32 victim) {
    panelCounts_.erase(victim);
    panelsSeen_.erase(victim);
  });
}

}  // namespace net
