// The main window's layout, start-up sequence and handlers.
#include "app/main_window.h"

#include <chrono>
#include <limits>
#include <stdexcept>

#include <QApplication>
#include <QImage>
#include <QResizeEvent>
#include <QScreen>

#include "app/about_panel.h"
#include "app/accessibility.h"
#include "app/app_title.h"
#include "app/link_addresses.h"
#include "app/message_presenter.h"
#include "app/picture_box.h"
#include "app/start_picture.h"
#include "app/url_opener.h"
#include "app/virtual_display_session.h"
#include "app/virtual_display_pane.h"
#include "app/window_fonts.h"
#include "app/windows_color.h"
#include "display/mirror_port.h"
#include "lcdtest/linux_port_platform.h"
#include "lcdtest/script_player.h"
#include "lcdtest/system_port.h"
#include "library/codepage.h"
#include "library/error_text.h"

namespace app {
namespace {

QString FromCp1251(const std::string& text) {
  return QString::fromStdString(library::Cp1251ToUtf8(text));
}

QString NoPortMessage() {
  return QString::fromUtf8("Не удалось обнаружить LPT порт.");
}

QString Duration(std::chrono::milliseconds time) {
  if (time.count() % 1000 == 0) return QString::number(time.count() / 1000) + QString::fromUtf8(" с");
  return QString::number(time.count()) + QString::fromUtf8(" мс");
}

// What to do about a port that cannot be used, on this platform: the device, its group, the module.
QString PortAdvice(lcdtest::PortStatus status, const lcdtest::PortAccess& access,
                   std::chrono::milliseconds claimTimeout) {
  const QString device = QString::fromStdString(access.device);
  const QString group = QString::fromStdString(access.group.empty() ? "lp" : access.group);
  const QString user = QString::fromStdString(access.user.empty() ? "USER" : access.user);
  const QString how = QString::fromUtf8("Порт доступен через устройство ") + device +
                      QString::fromUtf8(" модуля ядра ppdev; пользоваться им может группа ") + group + u'.';
  switch (lcdtest::ChooseAdvice(status, access)) {
    case lcdtest::PortAdvice::kLoadPpdev:
      return how + QStringLiteral("\n\r") + QString::fromUtf8("Устройства нет: загрузите модуль командой ") +
             QString::fromUtf8("«sudo modprobe ppdev».");
    case lcdtest::PortAdvice::kJoinGroup:
      return how + QStringLiteral("\n\r") + QString::fromUtf8("Пользователь ") + user +
             QString::fromUtf8(" не входит в группу ") + group + QString::fromUtf8(": выполните «sudo usermod -aG ") +
             group + u' ' + user + QString::fromUtf8("» и войдите в систему заново.");
    case lcdtest::PortAdvice::kLogInAgain:
      return how + QStringLiteral("\n\r") + QString::fromUtf8("Пользователь ") + user +
             QString::fromUtf8(" уже входит в группу ") + group +
             QString::fromUtf8(", но текущий сеанс ещё нет: выйдите из системы и войдите заново.");
    case lcdtest::PortAdvice::kFreePort:
      return QString::fromUtf8("Порт LPT занят другой программой (ждали ") + Duration(claimTimeout) +
             QString::fromUtf8("): закройте её и запустите эту программу снова.");
    case lcdtest::PortAdvice::kCheckPort:
      return QString::fromUtf8("Порт не сохраняет записанный байт: проверьте режим порта в BIOS (SPP или PS/2) ") +
             QString::fromUtf8("и не удерживает ли линии данных подключённое устройство.");
    default:
      return how + QStringLiteral("\n\r") +
             QString::fromUtf8("Без устройства ppdev программа, запущенная от root, работает через /dev/port.");
  }
}

// The first line is the program's own; the advice after it is this platform's.
QString NoAccessMessage(int32_t base, const QString& advice) {
  // The digits only: the message adds its own "h".
  const QString address = QString::number(static_cast<uint32_t>(base), 16).toUpper().rightJustified(3, u'0');
  return QString::fromUtf8("    Ошибка: нет доступа к порту LPT (") + address + QStringLiteral("h)") +
         QStringLiteral("\n\r\n\r") + advice;
}

}  // namespace

QString ApplicationTitleText() {
  return QCoreApplication::applicationName();
}

std::vector<ButtonCategory> ToButtonCategories(const library::ModuleCatalogue& catalogue) {
  std::vector<ButtonCategory> categories;
  categories.reserve(catalogue.size());
  for (const library::ModuleCategory& category : catalogue) {
    ButtonCategory c;
    c.caption = FromCp1251(category.Caption);
    c.color = FromWindowsColor(category.Color);
    c.buttons.reserve(static_cast<qsizetype>(category.Buttons.size()));
    for (const library::ModuleButton& button : category.Buttons) c.buttons.append(FromCp1251(button.Caption));
    categories.push_back(std::move(c));
  }
  return categories;
}

TForm1::TForm1(WindowServices services, QWidget* parent) : QWidget(parent), services_(std::move(services)) {
  if (services_.platform == nullptr) {
    const std::string& device = services_.portOptions.device;
    ownPlatform_ = std::make_unique<lcdtest::LinuxPortPlatform>(
        services_.portOptions.procRoot, device.empty() ? "parport0" : lcdtest::KernelPortName(device));
    services_.platform = ownPlatform_.get();
  }
  if (!services_.openPort) {
    services_.openPort = [this](int32_t base) { return lcdtest::OpenSystemPort(base, services_.portOptions); };
  }
  if (services_.presenter == nullptr) {
    ownPresenter_ = std::make_unique<DialogPresenter>(this);
    services_.presenter = ownPresenter_.get();
  }
  if (services_.opener == nullptr) {
    ownOpener_ = std::make_unique<DesktopUrlOpener>();
    services_.opener = ownOpener_.get();
  }
  // Started by FormCreate; until a port answers, scripts play into the virtual display alone.
  session_ = std::make_unique<lcdtest::PortSession>(*services_.platform, services_.openPort);
  Archiver.OnPassword = [this](const std::string& storedName, std::string& password) {
    return AskPassword(storedName, password);
  };

  InstallAccessibility();
  BuildControls();
  Guarded([this] { FormCreate(); });
}

TForm1::~TForm1() {
  // The virtual display pane reads the session, which goes before the window's children do.
  delete virtualPane_;
}

void TForm1::BuildControls() {
  setWindowTitle(kCaption);
  setFont(WindowFont(11));
  QPalette windowPalette = palette();
  windowPalette.setColor(QPalette::Window, FromWindowsColor(kWindowColor));
  windowPalette.setColor(QPalette::WindowText, Qt::black);
  setPalette(windowPalette);
  setAutoFillBackground(true);
  resize(kClientSize);
  setMinimumSize(kMinimumClientSize);
  // Centred before the start-up sequence, so its message boxes centre where the window appears.
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    move(screen->availableGeometry().center() - rect().center());
  }

  Image1 = new PictureBox(this);
  Image1->setObjectName(QStringLiteral("Image1"));
  Image1->SetPicture(StartPicture());
  Image1->setAccessibleName(kCaption);
  anchors_.Add(Image1, QRect(186, 6, 332, 289), kAnchorAll);

  About = new AboutPanel(this);
  About->setObjectName(QStringLiteral("About"));
  About->setAccessibleName(QString::fromUtf8("О программе"));
  anchors_.Add(About, QRect(204, 9, 310, 283), kAnchorAll);
  About->hide();
  PortAdr = About->PortAdr();
  for (int n = 1; n <= AboutPanel::kLabelCount; ++n) {
    LinkLabel* label = About->Label(n);
    if (label->Tag() == 0) continue;
    connect(label, &LinkLabel::clicked, this, [this](LinkLabel* l) { Label2Click(l); });
    connect(label, &LinkLabel::mouseMoved, this, [this](LinkLabel* l) { Label2MouseMove(l); });
    connect(label, &LinkLabel::mouseLeft, this, [this](LinkLabel* l) { Label2MouseLeave(l); });
  }

  const QColor infoBk = FromWindowsColor(kInfoBk);
  CategoryLayoutOptions modules;
  CategoryButtons1 = new CategoryButtons(modules, {infoBk, FromWindowsColor(kSkyBlue), true, true}, this);
  CategoryButtons1->setObjectName(QStringLiteral("CategoryButtons1"));
  CategoryButtons1->setAccessibleName(QString::fromUtf8("Модули"));
  anchors_.Add(CategoryButtons1, QRect(3, 3, 178, 328), kAnchorLeft | kAnchorTop | kAnchorBottom);

  CategoryLayoutOptions actions;
  actions.verticalCaptions = true;
  actions.buttonWidth = 104;
  actions.captionWidth = 13;
  actions.margin = 3;
  actions.buttonHeight = 24;
  // Commands, not a choice: arrows only move the focus, and nothing plays until Space or Enter.
  // No plus/minus box: the category cannot stay collapsed.
  CategoryButtonsLook actionLook{infoBk, infoBk, false, false};
  actionLook.selectOnNavigate = false;
  actionLook.fitCaptions = true;
  CategoryButtons2 = new CategoryButtons(actions, actionLook, this);
  CategoryButtons2->setObjectName(QStringLiteral("CategoryButtons2"));
  CategoryButtons2->setAccessibleName(QString::fromUtf8("Действия"));
  // The three actions always fit in one row: a scroll bar would only narrow it until they wrap.
  CategoryButtons2->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  CategoryButtons2->SetCategories({ButtonCategory{
      QString(), FromWindowsColor(kSkyBlue), false,
      {QString::fromUtf8("Включить экран"), QString::fromUtf8("Очистить экран"), QString::fromUtf8("О программе")}}});
  anchors_.Add(CategoryButtons2, QRect(183, 300, 337, 31), kAnchorLeft | kAnchorRight | kAnchorBottom);

  // The About panel lies above the picture.
  About->raise();
  setTabOrder(CategoryButtons1, CategoryButtons2);
  // Then the About panel's links, top to bottom, left column first.
  QWidget* previous = CategoryButtons2;
  for (int n : {2, 3, 4, 6, 7, 8, 9, 10, 11, 13, 14}) {
    setTabOrder(previous, About->Label(n));
    previous = About->Label(n);
  }

  connect(CategoryButtons1, &CategoryButtons::buttonClicked, this,
          [this](ButtonRef b) { Guarded([&] { CategoryButtons1ButtonClicked(b); }); });
  connect(CategoryButtons2, &CategoryButtons::buttonClicked, this,
          [this](ButtonRef b) { Guarded([&] { CategoryButtons2ButtonClicked(b); }); });
  connect(CategoryButtons2, &CategoryButtons::categoryCollapsed, this,
          [this](int c) { CategoryButtons2CategoryCollapase(c); });
}

void TForm1::FormCreate() {
  // The list shows whatever the catalogue got, also when reading the archive failed half-way.
  try {
    library_.BuildCatalogue(catalogue_);
  } catch (...) {
    CategoryButtons1->SetCategories(ToButtonCategories(catalogue_));
    throw;
  }
  CategoryButtons1->SetCategories(ToButtonCategories(catalogue_));
  // Qt paints every widget through a back buffer already: double buffering is always on.
  const lcdtest::PortStatus status = session_->Start();
  const int32_t base = session_->Base();
  PortAdr->setText(AboutPanel::kPortCaption + QString::fromStdString(lcdtest::PortAddressText(base)));
  if (status == lcdtest::PortStatus::kNoPort) {
    services_.presenter->ShowMessage(ApplicationTitleText(), NoPortMessage());
    return;
  }
  if (status != lcdtest::PortStatus::kReady) {
    const lcdtest::SystemPortOptions& options = services_.portOptions;
    const lcdtest::PortAccess access = options.inspectAccess(lcdtest::ParportDevicePath(base, options));
    services_.presenter->ShowMessage(ApplicationTitleText(),
                                     NoAccessMessage(base, PortAdvice(status, access, options.claimTimeout)));
  }
}

void TForm1::CategoryButtons1ButtonClicked(ButtonRef button) {
  About->hide();
  const library::ModuleCategory& category = catalogue_.at(button.category);
  const std::string& module = category.Buttons.at(button.button).Caption;
  ShowPicture(library_.SelectModule(category.Caption, module));
  Image1->setAccessibleName(FromCp1251(module));
  if (virtualPane_ != nullptr) {
    // The pane follows the list: the new module's glass, empty until one of its scripts plays.
    virtualSession_->SelectModule(module);
    virtualPane_->ShowModule(FromCp1251(module));
  }
}

void TForm1::CategoryButtons2ButtonClicked(ButtonRef button) {
  // No action button stays selected, whatever the action did.
  struct ClearSelection {
    CategoryButtons* list;
    ~ClearSelection() { list->SetSelectedButton({}); }
  } clear{CategoryButtons2};
  switch (button.button) {
    case kSwitchOnButton:
    case kClearButton:
      if (CategoryButtons1->SelectedButton().IsValid()) {
        const auto kind = button.button == kSwitchOnButton ? library::ScriptKind::OnScript
                                                           : library::ScriptKind::ClearScript;
        PlayScript(library_.LoadTestScript(kind), button.button == kSwitchOnButton ? QStringLiteral("Data.ini")
                                                                                    : QStringLiteral("Cls.ini"));
      }
      break;
    case kAboutButton:
      AboutAction();
      break;
    default:
      break;
  }
}

void TForm1::PlayScript(const std::vector<uint8_t>& script, const QString& scriptName) {
  if (!virtualSession_) {
    const int32_t base = session_->Base();
    virtualSession_ = std::make_unique<VirtualDisplaySession>(
        base > 0 && base <= 0xFFFF ? static_cast<uint16_t>(base) : VirtualDisplaySession::kDefaultBase);
    virtualPane_ = new VirtualDisplayPane(*virtualSession_, this);
    virtualPane_->hide();
    connect(virtualPane_, &VirtualDisplayPane::closeRequested, this, [this] { CloseVirtualDisplay(); });
  }
  const ButtonRef module = CategoryButtons1->SelectedButton();
  const std::string& moduleName = catalogue_.at(module.category).Buttons.at(module.button).Caption;
  virtualSession_->SelectModule(moduleName);
  // Without a port that answers, the script plays into the model alone instead of being refused.
  // A port that another program held at start-up is tried again: it may be free by now, and if not,
  // the user is told so rather than shown a model run as if nothing were wrong.
  lcdtest::PortWriter& port = session_->Writer();
  const lcdtest::PortStatus status = session_->Status();
  const bool toPort =
      (status == lcdtest::PortStatus::kReady || status == lcdtest::PortStatus::kBusy) && port.BaseAddress != 0;
  virtualSession_->BeginRun(script, toPort);
  const auto show = [&] {
    virtualPane_->ShowModule(FromCp1251(moduleName));
    virtualPane_->ShowRun(scriptName);
    OpenVirtualDisplay();
  };
  try {
    if (toPort) {
      display::MirrorPort mirror(port.Io(), virtualSession_->Input());
      lcdtest::PortWriter writer(mirror);
      writer.BaseAddress = port.BaseAddress;
      lcdtest::PlayTestScript(script, writer);
    } else {
      lcdtest::PortWriter writer(virtualSession_->Input());
      writer.BaseAddress = virtualSession_->Base();
      lcdtest::PlayTestScript(script, writer);
    }
  } catch (const std::exception& error) {
    // The glass shows what the script did up to the line before its fault; the error box follows.
    virtualSession_->EndRunWithError(WithFullStop(library::ErrorText(error)));
    show();
    throw;
  }
  virtualSession_->EndRun();
  show();
}

QRect TForm1::ControlArea() const {
  if (virtualPane_ == nullptr || virtualPane_->isHidden()) return rect();
  // A window given less room than when the pane opened (a maximised one restored) takes it from
  // the controls, down to their least width, so that the pane keeps its own.
  const int room = std::max(kMinimumClientSize.width(), width() - VirtualDisplayPane::kMinimumWidth);
  return QRect(0, 0, std::min(controlWidth_, room), height());
}

void TForm1::OpenVirtualDisplay() {
  if (!virtualPane_->isHidden()) return;
  controlWidth_ = width();
  const QScreen* screen = this->screen();
  const QRect free = screen != nullptr ? screen->availableGeometry() : QRect(0, 0, 1 << 16, 1 << 16);
  virtualPane_->show();
  if (isMaximized() || isFullScreen()) {
    // A window that fills the screen cannot grow: the controls give the pane its room instead.
    // Restored later, it still holds the least controls beside the least pane.
    setMinimumSize(kMinimumClientSize.width() + VirtualDisplayPane::kMinimumWidth, minimumHeight());
    const int paneWidth = virtualPane_->PreferredWidth(width() - kMinimumClientSize.width());
    controlWidth_ = std::max(kMinimumClientSize.width(), width() - paneWidth);
    LayOut();
    return;
  }
  const int frameWidth = frameGeometry().width() - width();
  const int paneWidth = virtualPane_->PreferredWidth(free.width() - frameWidth - controlWidth_);
  setMinimumSize(controlWidth_ + VirtualDisplayPane::kMinimumWidth, minimumHeight());
  resize(controlWidth_ + paneWidth, height());
  // Kept on the screen: a frame wider than the screen narrows the pane, and a window that now
  // reaches past the right edge moves left.
  const int overflow = frameGeometry().width() - free.width();
  if (overflow > 0) resize(std::max(width() - overflow, controlWidth_ + VirtualDisplayPane::kMinimumWidth), height());
  const QRect outer = frameGeometry();
  if (outer.right() > free.right()) move(pos() - QPoint(std::min(outer.right() - free.right(), outer.left() - free.left()), 0));
  LayOut();
}

void TForm1::CloseVirtualDisplay() {
  if (virtualPane_ == nullptr || virtualPane_->isHidden()) return;
  const bool hadFocus = virtualPane_->isAncestorOf(QApplication::focusWidget());
  virtualPane_->hide();
  setMinimumSize(kMinimumClientSize);
  if (!isMaximized() && !isFullScreen()) resize(controlWidth_, height());
  LayOut();
  if (hadFocus) CategoryButtons1->setFocus();
}

void TForm1::LayOut() {
  const QRect area = ControlArea();
  anchors_.Apply(area.size());
  if (virtualPane_ != nullptr && !virtualPane_->isHidden()) {
    virtualPane_->setGeometry(area.right() + 1, 0, width() - area.width(), height());
  }
}

void TForm1::CategoryButtons2CategoryCollapase(int category) {
  CategoryButtons2->SetCollapsed(category, false);
}

void TForm1::AboutAction() {
  About->show();
  ShowPicture(library_.FirstModulePicture(catalogue_));
  Image1->setAccessibleName(FromCp1251(catalogue_.front().Buttons.front().Caption));
}

void TForm1::ShowPicture(const std::vector<uint8_t>& bytes) {
  if (bytes.empty()) {
    Image1->SetPicture(QImage());
    return;
  }
  // The library's limit keeps every picture within the loader's int; a size cut to int would
  // turn negative and crash the loader.
  static_assert(library::kMaxPictureBytes <= static_cast<uint64_t>(std::numeric_limits<int>::max()));
  if (bytes.size() > library::kMaxPictureBytes) throw std::length_error("The picture is too large to show");
  QImage picture;
  if (!picture.loadFromData(bytes.data(), static_cast<int>(bytes.size()), "BMP")) {
    throw library::InvalidBitmap();
  }
  Image1->SetPicture(std::move(picture));
}

void TForm1::Label2Click(LinkLabel* sender) {
  services_.opener->Open(LinkAddress(sender->Tag(), DocsDirectory()));
}

void TForm1::Label2MouseMove(LinkLabel* sender) {
  SetLabelColor(sender, FromWindowsColor(kLinkHoverColor));
}

void TForm1::Label2MouseLeave(LinkLabel* sender) {
  SetLabelColor(sender, FromWindowsColor(kWindowColor));
}

void TForm1::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  LayOut();
}

void TForm1::Guarded(const std::function<void()>& body) {
  try {
    body();
  } catch (const std::exception& error) {
    ShowError(error);
  }
}

void TForm1::ShowError(const std::exception& error) {
  services_.presenter->ShowError(ApplicationTitleText(), FromCp1251(WithFullStop(library::ErrorText(error))));
}

bool TForm1::AskPassword(const std::string& storedName, std::string& password) {
  QString answer = FromCp1251(password);
  const QString caption = QStringLiteral("Password for \"%1\"").arg(FromCp1251(storedName));
  if (!services_.presenter->AskPassword(caption, QStringLiteral("Enter password: "), answer)) return false;
  password = library::Utf8ToCp1251(answer.toStdString());
  return true;
}

}  // namespace app
