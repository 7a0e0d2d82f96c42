/*
 * Feeds short runs of settings lines to parseOwnSettings and compares the InterBBS part of the
 * result, or the reason of the failure, with a table row. The helpers build the expected structs
 * from the defaults, so a row names only what its lines change. Whole structs are compared, so a
 * line that disturbs a field it should leave alone fails its row as well.
 */
#include "config/ilc_settings.h"

#include <gtest/gtest.h>

#include <optional>

#include "base/failure.h"
#include "config/own_settings.h"

namespace briskole {
namespace {

// The defaults are the values a board has without the line in question, so ilc("") is what a parse
// of no lines must give. The packet and directory fields have no parameter; byPacket and
// withBoards set them afterwards.
IlcSettings ilc(std::string area, std::string address = "", bool post = false, std::string list = "",
                int count = kIlcCountDefault, std::string system = kIlcSystemDefault, std::string art = "") {
  // Designated initializers must follow the order in which IlcSettings declares its members, so
  // reordering the struct can stop this from compiling. Members left out take their default
  // initializers.
  return IlcSettings{.area = std::move(area),
                     .address = std::move(address),
                     .post = post,
                     .list = std::move(list),
                     .count = count,
                     .system = std::move(system),
                     .art = std::move(art)};
}

// A board that posts as packets into `inbound`.
IlcSettings byPacket(std::string inbound, std::string to, std::string password, std::string tag) {
  // These are the values that the lines of kPacketPost set; change the two together.
  IlcSettings settings = ilc("a", "21:1/100.1", true);
  settings.packet = std::move(inbound);
  settings.packetTo = std::move(to);
  settings.packetPassword = std::move(password);
  settings.packetTag = std::move(tag);
  return settings;
}

// Posting stays off and the list empty, because a board directory needs only the area.
IlcSettings withBoards(std::string boards, std::string art = "") {
  IlcSettings settings = ilc("a");
  settings.boards = std::move(boards);
  settings.boardsArt = std::move(art);
  return settings;
}

const char kPacketPost[] = "ilcarea=a\r\nilcaddress=21:1/100.1\r\nilcpost=yes\r\n";

TEST(IlcSettings, Table) {
  struct Case {
    const char* name;
    // A std::string, so that a row can join kPacketPost and its own lines.
    std::string lines;
    // Nullopt means that the lines must be refused, with exactly the text in `reason`.
    std::optional<IlcSettings> want;
    const char* reason = "";
  } cases[] = {
      {"none: nothing shared", "", ilc("")},
      {"all of them", "ilcarea=/ftn/fsx_dat\r\nilcaddress=21:1/100\r\nilcpost=yes\r\nilclist=/bbs/ilc\r\n"
                      "ilccount=15\r\nilcsystem=Linux/x86\r\n",
       ilc("/ftn/fsx_dat", "21:1/100", true, "/bbs/ilc", 15, "Linux/x86")},
      {"a point address, names and yes in any case", "ILCAREA=a\r\nIlcAddress=2:250/1.7\r\nilcpost=YES\r\n",
       ilc("a", "2:250/1.7", true)},
      {"ilcpost=no", "ilcpost=no\r\n", ilc("")},
      {"the list alone reads the area", "ilcarea=a\r\nilclist=b\r\n", ilc("a", "", false, "b")},
      {"post without an area", "ilcaddress=1:2/3\r\nilcpost=yes\r\n", std::nullopt,
       "line 6: ilcpost=yes needs ilcarea, the JAM base of the InterBBS echo area"},
      {"post without an address", "ilcarea=a\r\nilcpost=yes\r\n", std::nullopt,
       "line 6: ilcpost=yes needs ilcaddress, the board's FTN address"},
      {"a list without an area", "ilclist=b\r\n", std::nullopt,
       "line 5: ilclist needs ilcarea, the JAM base of the InterBBS echo area"},
      {"post neither yes nor no", "ilcpost=1\r\n", std::nullopt, "line 5: ilcpost \"1\" is neither yes nor no"},
      {"address without a node", "ilcaddress=21:1\r\n", std::nullopt,
       "line 5: ilcaddress \"21:1\" is not zone:net/node or zone:net/node.point"},
      {"address zone 0", "ilcaddress=0:1/2\r\n", std::nullopt,
       "line 5: ilcaddress \"0:1/2\" is not zone:net/node or zone:net/node.point"},
      {"address number over 65535", "ilcaddress=1:65536/2\r\n", std::nullopt,
       "line 5: ilcaddress \"1:65536/2\" is not zone:net/node or zone:net/node.point"},
      {"address with a domain", "ilcaddress=1:2/3@fidonet\r\n", std::nullopt,
       "line 5: ilcaddress \"1:2/3@fidonet\" is not zone:net/node or zone:net/node.point"},
      {"address with an empty point", "ilcaddress=1:2/3.\r\n", std::nullopt,
       "line 5: ilcaddress \"1:2/3.\" is not zone:net/node or zone:net/node.point"},
      {"count 0", "ilccount=0\r\n", std::nullopt, "line 5: ilccount \"0\" is not a number from 1 to 15"},
      {"count 16", "ilccount=16\r\n", std::nullopt, "line 5: ilccount \"16\" is not a number from 1 to 15"},
      {"empty area", "ilcarea=\r\n", std::nullopt, "line 5: ilcarea is empty"},
      {"system with a control byte", "ilcsystem=Li\x1bnux\r\n", std::nullopt,
       "line 5: ilcsystem \"Li\x1bnux\" is not 1 to 30 printable ASCII characters"},
      {"system of 31 characters", "ilcsystem=1234567890123456789012345678901\r\n", std::nullopt,
       "line 5: ilcsystem \"1234567890123456789012345678901\" is not 1 to 30 printable ASCII characters"},
      {"templates for the list", "ilcarea=a\r\nilclist=b\r\nilcart=art/ilc\r\n",
       ilc("a", "", false, "b", kIlcCountDefault, kIlcSystemDefault, "art/ilc")},
      {"templates without a list", "ilcarea=a\r\nilcart=art/ilc\r\n", std::nullopt,
       "line 6: ilcart needs ilclist, the path and base name of the InterBBS list"},
      {"area twice", "ilcarea=a\r\nilcarea=b\r\n", std::nullopt, "line 6: ilcarea is set again (first on line 5)"},
      {"posts as packets", std::string(kPacketPost) + "ilcpkt=/ftn/in\r\nilcpktto=21:1/100\r\nilcpkttag=FSX_DAT\r\n"
                           "ilcpktpassword=Secret8!\r\n",
       byPacket("/ftn/in", "21:1/100", "Secret8!", "FSX_DAT")},
      {"packets without a password", std::string(kPacketPost) + "ilcpkt=in\r\nilcpktto=21:1/100\r\nilcpkttag=X\r\n",
       byPacket("in", "21:1/100", "", "X")},
      {"packets without posting", "ilcarea=a\r\nilcpkt=in\r\nilcpktto=21:1/100\r\nilcpkttag=X\r\n", std::nullopt,
       "line 6: ilcpkt needs ilcpost=yes, this board's callers posted into the InterBBS area"},
      {"packets without the tosser's address", std::string(kPacketPost) + "ilcpkt=in\r\nilcpkttag=X\r\n",
       std::nullopt, "line 8: ilcpkt needs ilcpktto, the FTN address of the tosser the packets are for"},
      {"packets without the tag", std::string(kPacketPost) + "ilcpkt=in\r\nilcpktto=21:1/100\r\n", std::nullopt,
       "line 8: ilcpkt needs ilcpkttag, the tag of the InterBBS echo area in the packets"},
      {"the tosser's address without packets", std::string(kPacketPost) + "ilcpktto=21:1/100\r\n", std::nullopt,
       "line 8: ilcpktto needs ilcpkt, the tosser's inbound, into which each post goes as a packet"},
      {"a tag with a blank", "ilcpkttag=FSX DAT\r\n", std::nullopt,
       "line 5: ilcpkttag \"FSX DAT\" is not printable ASCII without blanks"},
      {"a password too long, not shown", "ilcpktpassword=Secret8!9\r\n", std::nullopt,
       "line 5: ilcpktpassword \"********\" is longer than 8 bytes"},
      {"a board directory and its templates", "ilcarea=a\r\nilcboards=text/boards\r\nilcboardsart=art/boards\r\n",
       withBoards("text/boards", "art/boards")},
      {"a board directory without an area", "ilcboards=text/boards\r\n", std::nullopt,
       "line 5: ilcboards needs ilcarea, the JAM base of the InterBBS echo area"},
      {"board templates without a directory", "ilcarea=a\r\nilcboardsart=art/boards\r\n", std::nullopt,
       "line 6: ilcboardsart needs ilcboards, the path and base name of the directory of the network's boards"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Declared inside the loop, so that no row sees the result of the one before it. A failure
    // leaves this empty and fills `reason`.
    std::optional<IlcSettings> got;
    std::string reason;
    try {
      got = parseOwnSettings(c.lines, 5).ilc;
    } catch (const Failure& failure) {
      reason = failure.reason();  // the fix is the same for every line: OwnSettings tests it
    }
    // Stops the test at the first row with the wrong outcome, because the code below reads through
    // `got` and must not do so when it is empty. The streamed reason then tells why lines that
    // should have passed were refused.
    ASSERT_EQ(got.has_value(), c.want.has_value()) << reason;
    if (c.want) {
      EXPECT_EQ(*got, *c.want);
    } else {
      // The text is compared whole, so the line number and the quoted value are part of the check.
      EXPECT_EQ(reason, c.reason);
    }
  }
}

}  // namespace
}  // namespace briskole
