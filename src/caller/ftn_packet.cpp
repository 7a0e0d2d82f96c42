#include "caller/ftn_packet.h"

#include "base/failure.h"
#include "base/little_endian.h"
#include "base/version.h"
#include "config/date_format.h"

namespace briskole {
namespace {

// The bytes a packed message's names and subject may fill, without the
// zero byte that ends each.
constexpr std::size_t kNameMax = 35;
constexpr std::size_t kSubjectMax = 71;

// The program has no product code of the FTSC's list: FEh says so.
constexpr std::uint8_t kNoProductCode = 0xFE;

// The numbers before and after the point of the program's version.
constexpr std::uint8_t versionPart(bool minor) {
  const char* c = kVersion;
  if (minor) {
    while (*c != '\0' && *c != '.') ++c;
    if (*c == '.') ++c;
  }
  unsigned value = 0;
  for (; *c >= '0' && *c <= '9'; ++c) value = value * 10 + static_cast<unsigned>(*c - '0');
  return static_cast<std::uint8_t>(value);
}
constexpr std::uint8_t kVersionMajor = versionPart(false);
constexpr std::uint8_t kVersionMinor = versionPart(true);

// Type 2+: the capability word, and its copy with the bytes swapped, which
// a reader of type 2+ checks before it trusts the zones and points.
constexpr std::uint16_t kCapabilityWord = 0x0001;
constexpr std::uint16_t kCapabilityCopy = 0x0100;

void put16(std::string& out, std::uint16_t value) { appendLittleEndian(out, value, 2); }

// `text` with its zero byte, cut to `max` bytes before it.
void putZeroEnded(std::string& out, std::string_view text, std::size_t max) {
  out += text.substr(0, max);
  out += '\0';
}

void requireNoZero(std::string_view text, const char* what) {
  if (text.find('\0') != std::string_view::npos) {
    fail("", "make a packet", std::string("the post's ") + what + " holds a zero byte");
  }
}

// "DD MMM YY  HH:MM:SS", the packed message's fixed date.
std::string messageDate(const WallTime& t) {
  std::string date = formatWallTime("%d %b %y  %H:%M:", t);
  appendTwoDigits(date, t.second);
  return date;
}

}  // namespace

std::string ftnPacket(const JamPost& post, const PacketRoute& route, std::uint32_t serial) {
  std::optional<FtnAddress> origin = parseFtnAddress(post.originAddress);
  if (!origin) fail("", "make a packet", "the board's address " + quoted(post.originAddress) + " is no FTN address");
  if (!isAreaTag(route.areaTag)) {
    fail("", "make a packet", "the area tag " + quoted(route.areaTag) + " is not printable ASCII without blanks");
  }
  if (!isPacketPassword(route.password)) {
    fail("", "make a packet", "the packet password is longer than " + std::to_string(kPacketPasswordMax) + " bytes");
  }
  requireNoZero(post.sender, "sender");
  requireNoZero(post.receiver, "receiver");
  requireNoZero(post.subject, "subject");
  requireNoZero(post.pid, "PID");
  requireNoZero(post.text, "text");
  const FtnAddress& from = *origin;
  const FtnAddress& to = route.tosser;
  // The post's date holds the wall-clock time of the board, as the
  // packet's dates do.
  const WallTime when = utcWallTime(post.dateWritten);

  std::string packet;
  packet.reserve(kPacketHeaderSize + 128 + post.text.size());
  put16(packet, from.node);
  put16(packet, to.node);
  put16(packet, static_cast<std::uint16_t>(when.year));
  put16(packet, static_cast<std::uint16_t>(when.month - 1));
  put16(packet, static_cast<std::uint16_t>(when.day));
  put16(packet, static_cast<std::uint16_t>(when.hour));
  put16(packet, static_cast<std::uint16_t>(when.minute));
  put16(packet, static_cast<std::uint16_t>(when.second));
  put16(packet, 0);  // baud: not sent over a line
  put16(packet, 2);  // the packet's type
  // The real nets, also for a point: a reader of type 2 alone then sees the
  // point's boss, and one of type 2+ the point from the fields below.
  put16(packet, from.net);
  put16(packet, to.net);
  packet += static_cast<char>(kNoProductCode);
  packet += static_cast<char>(kVersionMajor);
  packet += route.password;
  packet.append(kPacketPasswordMax - route.password.size(), '\0');
  put16(packet, from.zone);
  put16(packet, to.zone);
  put16(packet, 0);  // the auxiliary net, used only by points that write -1 above
  put16(packet, kCapabilityCopy);
  packet += '\0';  // the product code's high byte
  packet += static_cast<char>(kVersionMinor);
  put16(packet, kCapabilityWord);
  put16(packet, from.zone);
  put16(packet, to.zone);
  put16(packet, from.point);
  put16(packet, to.point);
  appendLittleEndian(packet, 0, 4);  // product data

  put16(packet, 2);  // a packed message
  put16(packet, from.node);
  put16(packet, to.node);
  put16(packet, from.net);
  put16(packet, to.net);
  put16(packet, 0);  // attributes: none travel with echomail
  put16(packet, 0);  // cost
  putZeroEnded(packet, messageDate(when), 19);
  putZeroEnded(packet, post.receiver, kNameMax);
  putZeroEnded(packet, post.sender, kNameMax);
  putZeroEnded(packet, post.subject, kSubjectMax);
  packet += "AREA:" + route.areaTag + "\r";
  packet += "\x01MSGID: " + ftnMsgid(post.originAddress, serial) + "\r";
  packet += "\x01PID: " + post.pid + "\r";
  packet += post.text;
  packet += '\0';
  packet.append(2, '\0');  // no message follows
  return packet;
}

}  // namespace briskole
