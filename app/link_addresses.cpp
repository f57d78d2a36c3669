// Link targets of the About panel.
#include "app/link_addresses.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QUrl>

namespace app {
namespace {

// One About link. The caption is shown on the label, and local marks an address resolved inside
// the documentation folder rather than taken as it stands.
struct Link {
  const char* caption;  // UTF-8
  const char* address;  // absolute URL, or a file inside the documentation folder
  bool local;
};

// Indexed by tag - 1.
constexpr Link kLinks[] = {
    {"Сайт компании ЛУМО : lcdtest/doc", "index.html", true},
    {"Документация на ЖК индикаторы ЛУМО", "modules.html", true},
    {"Сайт автора программы : lcdtest", "index.html#authors", true},
    {"LCD Smartie Рус.", "https://lcdsmartie.sourceforge.net/", false},
    {"LCDproc", "https://lcdproc.org/", false},
    {"lcd4linux", "https://ssl.bulix.org/projects/lcd4linux/", false},
    {"serdisplib", "https://serdisplib.sourceforge.net/", false},
    {"RPLCD", "https://github.com/dbrgn/RPLCD", false},
    {"hd44780", "https://github.com/duinoWitchery/hd44780", false},
    {"LiquidCrystal", "https://github.com/arduino-libraries/LiquidCrystal", false},
    {"python_lcd", "https://github.com/dhylands/python_lcd", false},
};

// Tags outside kFirstLinkTag..kLastLinkTag give nullptr. The eleven entries of kLinks cover
// exactly tags 1 to 11.
const Link* FindLink(int tag) {
  if (tag < kFirstLinkTag || tag > kLastLinkTag) return nullptr;
  return &kLinks[tag - kFirstLinkTag];
}

}  // namespace

QString LinkAddress(int tag, const QString& docsDirectory) {
  const Link* link = FindLink(tag);
  if (link == nullptr) return {};
  const QString address = QString::fromLatin1(link->address);
  if (!link->local) return address;
  // A local address may carry a fragment. For index.html#authors, left(hash) keeps index.html,
  // which becomes a file URL in the docs folder, and authors is set as its fragment. With no '#',
  // hash is -1 and left(-1) keeps the whole name.
  const qsizetype hash = address.indexOf(u'#');
  QUrl url = QUrl::fromLocalFile(QDir(docsDirectory).filePath(address.left(hash)));
  if (hash >= 0) url.setFragment(address.mid(hash + 1));
  return url.toString();
}

QString LinkCaption(int tag) {
  const Link* link = FindLink(tag);
  return link == nullptr ? QString() : QString::fromUtf8(link->caption);
}

// Candidates are tried in order, and the first that holds index.html wins. The candidate beside
// the program needs an application instance. When no candidate qualifies, the source tree's copy
// is returned anyway.
QString DocsDirectory() {
  QStringList candidates;
  if (QCoreApplication::instance() != nullptr) {
    candidates << QDir(QCoreApplication::applicationDirPath()).absoluteFilePath(QStringLiteral("../share/doc/lcdtest"));
  }
  candidates << QStringLiteral(LCDTEST_INSTALL_DOCDIR) << QStringLiteral(LCDTEST_SOURCE_DOCDIR);
  for (const QString& dir : candidates) {
    if (QFileInfo::exists(QDir(dir).filePath(QStringLiteral("index.html")))) return QDir::cleanPath(dir);
  }
  return QDir::cleanPath(candidates.last());
}

}  // namespace app
