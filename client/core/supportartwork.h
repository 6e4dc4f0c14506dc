#pragma once

#include <QRect>
#include <QSize>

class QPainter;

// The pictures of the account, verification, support chat, chat history and
// support request windows, and the places of the controls that stand on them.
namespace SupportArtwork {

// Account window, 1200 by 674.
namespace Profile {
inline constexpr QSize Size(1200, 674);
inline constexpr QRect UserCode(450, 150, 300, 34);   // Edit1
inline constexpr QRect Name(380, 222, 380, 32);       // Edit2
inline constexpr QRect Family(380, 274, 380, 32);     // Edit3
inline constexpr QRect Mobile(436, 326, 324, 32);     // Edit4
inline constexpr QRect SendCode(380, 330, 50, 23);    // AdvGlowButton2
inline constexpr QRect Email(380, 378, 380, 32);      // Edit5
inline constexpr QRect Save(537, 478, 126, 34);       // Label2
inline constexpr QRect Close(16, 16, 40, 36);         // Label8
} // namespace Profile

// Verification window, 500 by 214.
namespace Verify {
inline constexpr QSize Size(500, 214);
inline constexpr QRect Frame(150, 92, 200, 44);       // Shape1
inline constexpr QRect Code(154, 96, 192, 36);        // Edit1
inline constexpr QRect Confirm(256, 154, 110, 34);    // Label2
inline constexpr QRect Cancel(134, 154, 110, 34);     // Label1
} // namespace Verify

// Support chat, 1005 by 673.
namespace Chat {
inline constexpr QSize Size(1005, 673);
inline constexpr QRect Conversation(31, 84, 943, 305); // Memo2
inline constexpr QRect More(774, 398, 200, 28);        // Button3
inline constexpr QRect Request(31, 398, 200, 28);      // Button4
inline constexpr QRect NewMessage(54, 462, 897, 45);   // memo1
inline constexpr QRect Counter(98, 512, 40, 20);       // Label4
inline constexpr QRect OutOf(54, 512, 44, 20);         // Label3
inline constexpr QRect Send(363, 552, 279, 36);        // Label2
inline constexpr QRect Faq(31, 612, 220, 36);          // Label1
inline constexpr QRect Close(16, 16, 40, 36);          // Label12
} // namespace Chat

// Chat history, 1003 by 721.
namespace MoreChat {
inline constexpr QSize Size(1003, 721);
inline constexpr QRect Header(0, 0, 1003, 73);         // Image1
inline constexpr QRect Pages(741, 81, 250, 30);        // ComboBoxEx1
inline constexpr QRect Conversation(0, 119, 1003, 602); // Memo2
} // namespace MoreChat

// Support request, 480 by 721.
namespace Request {
inline constexpr QSize Size(480, 721);
inline constexpr QRect Name(40, 136, 400, 32);         // Edit1
inline constexpr QRect Mobile(40, 206, 400, 32);       // Edit2
inline constexpr QRect Email(40, 276, 400, 32);        // Edit3
inline constexpr QRect Message(40, 346, 400, 240);     // Memo1
inline constexpr QRect Send(100, 606, 280, 38);        // Label2
inline constexpr QRect Faq(40, 664, 190, 32);          // Label1
inline constexpr QRect Close(16, 16, 40, 36);          // Label12
} // namespace Request

void paintProfile(QPainter &painter, const QSize &size);
void paintVerify(QPainter &painter, const QSize &size);
void paintChat(QPainter &painter, const QSize &size);
void paintMoreChatHeader(QPainter &painter, const QSize &size);
void paintRequest(QPainter &painter, const QSize &size);

} // namespace SupportArtwork
