// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/AnimationDialog.h"

#include "formats/AnimationWriter.h"
#include "formats/PictureWriters.h"
#include "formats/SaveFile.h"
#include "platform/PlatformError.h"
#include "render/SettingsTable.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QEventLoop>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <thread>

namespace rovedaru {

namespace {

// Lets a person build a timeline of looks, play it and save it as an animation file. Each table
// row holds a time and an easing, and looks_ holds that row's look at the same index, so rows and
// looks are added and removed together. keyframes() joins the two into a list ordered by time,
// which both the preview timer and saveTo() sample through SettingsAt. A save runs a worker thread
// beside a nested event loop; the two share the atomic stop_, a progress count and a finished
// flag.
struct Output {
    const char* name;
    const char* suffix;
    PictureFormat format;
    bool alpha;
};

// The combo box is filled from this array in order, so its current index is also the index here.
// An alpha of false greys out the transparency box.
const Output kOutputs[] = {
    {"WebM (VP9)", "webm", PictureFormat::Webm, true},
    {"MOV (ProRes 4444)", "mov", PictureFormat::Mov, true},
    {"APNG", "apng", PictureFormat::Apng, true},
    {"MP4 (H.264)", "mp4", PictureFormat::Mp4, false},
    {"WebP", "webp", PictureFormat::Webp, true},
    {"GIF", "gif", PictureFormat::Gif, true},
};

// ParseEasing reads these words back from the combo box, and addRow selects one by the text
// EasingWord gives, so the spelling has to suit both.
const char* const kEasings[] = {"linear", "in", "out", "in-out", "hold"};

// The order follows the header labels set in the constructor, and the table is made with three
// columns.
enum Column { kTime, kEase, kLook };

}  // namespace

// Builds the widgets, then the connections, and adds the first row last, since addRow needs the
// table to exist.
AnimationDialog::AnimationDialog(QWidget* owner, Hooks hooks)
    : QDialog(owner), hooks_(std::move(hooks)) {
    setObjectName(QStringLiteral("animationDialog"));
    setWindowTitle(tr("Анимация"));
    table_ = new QTableWidget(0, 3, this);
    table_->setObjectName(QStringLiteral("keyframeTable"));
    table_->setHorizontalHeaderLabels({tr("Время, с"), tr("Переход"), tr("Вид")});
    table_->horizontalHeader()->setStretchLastSection(true);
    table_->verticalHeader()->hide();
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setMinimumWidth(460);

    const auto button = [&](const QString& text, const char* name) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(QLatin1String(name));
        // Push buttons in a QDialog are auto-default unless told otherwise, and Enter typed in a
        // time or rate field would then press one of them.
        b->setAutoDefault(false);
        return b;
    };
    addButton_ = button(tr("Добавить кадр"), "addKeyframeButton");
    presetButton_ = button(tr("Из настроек…"), "presetKeyframeButton");
    removeButton_ = button(tr("Удалить"), "removeKeyframeButton");
    previewButton_ = button(tr("Просмотр"), "previewButton");
    saveButton_ = button(tr("Сохранить…"), "saveAnimationButton");
    closeButton_ = button(tr("Закрыть"), "closeAnimationButton");

    format_ = new QComboBox(this);
    format_->setObjectName(QStringLiteral("animationFormat"));
    for (const Output& o : kOutputs) format_->addItem(QLatin1String(o.name));
    fps_ = new QSpinBox(this);
    fps_->setObjectName(QStringLiteral("animationFps"));
    fps_->setRange(1, 120);
    fps_->setValue(30);
    scale_ = new QSpinBox(this);
    scale_->setObjectName(QStringLiteral("animationScale"));
    scale_->setRange(10, 400);
    scale_->setSingleStep(25);
    scale_->setValue(100);
    transparent_ = new QCheckBox(tr("Прозрачный фон"), this);
    transparent_->setObjectName(QStringLiteral("transparentBackground"));
    transparent_->setChecked(true);
    progress_ = new QProgressBar(this);
    progress_->setObjectName(QStringLiteral("animationProgress"));
    progress_->hide();
    status_ = new QLabel(this);
    status_->setObjectName(QStringLiteral("animationStatus"));
    status_->setWordWrap(true);

    auto* rows = new QVBoxLayout;
    rows->addWidget(addButton_);
    rows->addWidget(presetButton_);
    rows->addWidget(removeButton_);
    rows->addWidget(previewButton_);
    rows->addStretch();
    auto* top = new QHBoxLayout;
    top->addWidget(table_, 1);
    top->addLayout(rows);
    auto* output = new QGridLayout;
    output->addWidget(new QLabel(tr("Формат"), this), 0, 0);
    output->addWidget(format_, 0, 1);
    output->addWidget(new QLabel(tr("Кадров в секунду"), this), 1, 0);
    output->addWidget(fps_, 1, 1);
    output->addWidget(new QLabel(tr("Размер, % картинки"), this), 2, 0);
    output->addWidget(scale_, 2, 1);
    output->addWidget(transparent_, 3, 0, 1, 2);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(saveButton_);
    bottom->addWidget(closeButton_);
    auto* all = new QVBoxLayout(this);
    all->addLayout(top);
    all->addLayout(output);
    all->addWidget(progress_);
    all->addWidget(status_);
    all->addLayout(bottom);

    playing_ = new QTimer(this);
    // Each tick moves the playing time on by one frame, whatever the clock says, so late ticks
    // slow the preview and skip no frame. The keyframes are read afresh each time, so edits to the
    // table show while it plays. With a single keyframe at 0 the first tick is already past the
    // end and stops it.
    connect(playing_, &QTimer::timeout, this, [this] {
        const std::vector<Keyframe> k = keyframes();
        playedTo_ += 1.0 / frameRate();
        if (playedTo_ > k.back().at) {
            playing_->stop();
            if (hooks_.endPreview) hooks_.endPreview();
            return;
        }
        if (hooks_.showFrame) hooks_.showFrame(SettingsAt(k, playedTo_));
    });
    connect(addButton_, &QPushButton::clicked, this, [this] {
        if (hooks_.currentLook) addKeyframe(hooks_.currentLook());
    });
    connect(presetButton_, &QPushButton::clicked, this, [this] {
        if (!hooks_.presetLook) return;
        if (const auto look = hooks_.presetLook()) addKeyframe(*look);
    });
    connect(removeButton_, &QPushButton::clicked, this, [this] { removeSelected(); });
    connect(previewButton_, &QPushButton::clicked, this, [this] { preview(); });
    connect(saveButton_, &QPushButton::clicked, this, [this] { save(); });
    // One button has two roles: during a save it asks the worker to stop and leaves the dialog
    // open, otherwise it closes the dialog.
    connect(closeButton_, &QPushButton::clicked, this, [this] {
        if (saving_)
            stopSaving();
        else
            close();
    });
    // Connected after the formats were added, so filling the list does not call it; the box starts
    // enabled, which suits the first format. An index of -1, no selection, counts as 0.
    connect(format_, &QComboBox::currentIndexChanged, this,
            [this](int i) { transparent_->setEnabled(kOutputs[size_t(std::max(i, 0))].alpha); });

    // This row is never removed, so keyframes() is not empty afterwards; the timer and saveTo call
    // back() on it without a check.
    addRow(0, {}, hooks_.currentLook ? hooks_.currentLook() : LetteringSettings());
}

AnimationDialog::~AnimationDialog() { stop_ = true; }

double AnimationDialog::frameRate() const { return fps_->value(); }

// Appends a table row and its look together. The last column lists only the option words not found
// in the look of the row above; the first row is compared with default settings.
void AnimationDialog::addRow(double at, const Easing& ease, const LetteringSettings& look) {
    const int row = table_->rowCount();
    table_->insertRow(row);
    auto* time = new QDoubleSpinBox(table_);
    // The box clamps to this range: a keyframe added after one at 3600 s also gets 3600.
    time->setRange(0, 3600);
    time->setDecimals(2);
    time->setSingleStep(0.25);
    time->setValue(at);
    time->setEnabled(row > 0);  // the first look is where the animation starts
    table_->setCellWidget(row, kTime, time);
    auto* easing = new QComboBox(table_);
    for (const char* word : kEasings) easing->addItem(QLatin1String(word));
    easing->setCurrentText(EasingWord(ease));
    easing->setEnabled(row > 0);
    table_->setCellWidget(row, kEase, easing);
    // What the look changes from the one before, as the command line says it.
    const LetteringSettings before = looks_.empty() ? LetteringSettings() : looks_.back();
    QStringList changed;
    const QStringList now = OptionsOf(look), then = OptionsOf(before);
    for (const QString& word : now)
        if (!then.contains(word)) changed << word;
    auto* item = new QTableWidgetItem(changed.join(u' '));
    item->setFlags(item->flags() & ~Qt::ItemIsEditable);
    table_->setItem(row, kLook, item);
    looks_.push_back(look);
}

// The new time follows the latest keyframe, not the bottom row: with rows at 0, 5 and 2 s the new
// one is put at 6 s.
void AnimationDialog::addKeyframe(const LetteringSettings& look) {
    const std::vector<Keyframe> k = keyframes();
    addRow(k.empty() ? 0 : k.back().at + 1.0, {}, look);
}

void AnimationDialog::removeSelected() {
    const int row = table_->currentRow();
    // currentRow() is -1 when nothing is selected, so this test covers that case as well.
    if (row <= 0 || row >= table_->rowCount()) return;  // the first look stays
    table_->removeRow(row);
    looks_.erase(looks_.begin() + row);
}

// Reads the cell widgets that addRow placed, which is what makes the static casts valid. Row 0 is
// taken at 0 whatever its box holds. Since no time is negative and the sort is stable, row 0 stays
// first, and rows with equal times keep their table order.
std::vector<Keyframe> AnimationDialog::keyframes() const {
    std::vector<Keyframe> k;
    for (int row = 0; row < table_->rowCount(); ++row) {
        const auto* time = static_cast<QDoubleSpinBox*>(table_->cellWidget(row, kTime));
        const auto* easing = static_cast<QComboBox*>(table_->cellWidget(row, kEase));
        k.push_back({row == 0 ? 0.0 : time->value(),
                     ParseEasing(easing->currentText()).value_or(Easing{}), looks_[size_t(row)]});
    }
    // Times out of order are taken in order: the table is the person's draft.
    std::stable_sort(k.begin(), k.end(),
                     [](const Keyframe& a, const Keyframe& b) { return a.at < b.at; });
    return k;
}

void AnimationDialog::preview() {
    if (playing_->isActive()) return;
    playedTo_ = 0;
    if (hooks_.showFrame) hooks_.showFrame(SettingsAt(keyframes(), 0));
    // The timer takes whole milliseconds: 30 frames a second gives 33.
    playing_->start(int(std::lround(1000.0 / frameRate())));
}

void AnimationDialog::save() {
    const Output& o = kOutputs[size_t(std::max(format_->currentIndex(), 0))];
    if (!hooks_.chooseFile) return;
    if (const auto path = hooks_.chooseFile(QLatin1String(o.suffix))) (void)saveTo(*path);
}

// Runs on the window's thread and returns only when the worker is done, while a nested event loop
// keeps the window responsive. The settings are copied out of the widgets first, because the
// worker must not touch widgets.
bool AnimationDialog::saveTo(const QString& path) {
    // The nested loop below delivers events, so a second call can arrive while the first is still
    // running.
    if (saving_) return false;
    const std::vector<Keyframe> k = keyframes();
    // The ending of the file name decides the format; the combo box counts only when the name
    // gives none.
    const PictureFormat format = FormatOfFileName(path).value_or(
        kOutputs[size_t(std::max(format_->currentIndex(), 0))].format);
    const double fps = frameRate();
    // Read before the controls are disabled below, or isEnabled() would be false. The box keeps
    // its tick while a format without alpha disables it, so the tick alone is not enough.
    const bool transparent = transparent_->isEnabled() && transparent_->isChecked();
    const double scale = scale_->value() / 100.0;
    // The extra one is the frame at time 0: a last keyframe at 2 s and 30 frames a second give 61
    // frames, numbered 0 to 60, the last exactly at 2 s.
    const int frames = int(std::lround(k.back().at * fps)) + 1;
    saving_ = true;
    // Clears a stop left over from an earlier save, which would otherwise end this one before its
    // first frame.
    stop_ = false;
    std::atomic<int> done = 0;
    std::atomic<bool> finished = false;
    QString failure;
    for (QWidget* w : std::initializer_list<QWidget*>{table_, addButton_, presetButton_,
                                                      removeButton_, previewButton_, saveButton_,
                                                      format_, fps_, scale_, transparent_})
        w->setEnabled(false);
    closeButton_->setText(tr("Остановить"));
    status_->clear();
    progress_->setRange(0, frames);
    progress_->setValue(0);
    progress_->show();

    // Drawn and encoded away from the window's thread; the file is written
    // only once every frame is in, so a stop leaves none.
    const Hooks::FrameDrawer draw = hooks_.frameDrawer();
    // The lambda holds references to locals of this function, so the thread has to be joined
    // before they go out of scope. An exception leaving it would end the program, so failures are
    // carried out as text.
    std::thread work([&] {
        try {
            std::unique_ptr<AnimationWriter> writer;
            for (int i = 0; i < frames && !stop_; ++i) {
                const Bitmap frame = draw(SettingsAt(k, i / fps), transparent, scale);
                // Opened only after the first frame is drawn, because the writer needs the frame's
                // size in pixels.
                if (!writer) writer = OpenAnimation(format, path, frame.size(), fps, std::nullopt);
                writer->add(frame);
                done = i + 1;
            }
            if (!stop_ && writer) WriteFileSafely(path, writer->finish());
        } catch (const PlatformError& e) {
            failure = e.message();
        } catch (const std::exception& e) {
            failure = QString::fromLocal8Bit(e.what());
        }
        // Set last, after any failure text is stored and on the error paths too; without it the
        // loop below would not quit.
        finished = true;
    });
    QEventLoop loop;
    QTimer poll;
    // Widgets belong to the window's thread, so the worker only stores its count and this timer
    // moves the bar every 30 ms.
    connect(&poll, &QTimer::timeout, &loop, [&] {
        progress_->setValue(done);
        if (finished) loop.quit();
    });
    poll.start(30);
    loop.exec();
    // From here the worker is gone, so failure, which is not atomic, can be read without a race.
    work.join();

    const bool written = !stop_ && failure.isEmpty();
    saving_ = false;
    progress_->hide();
    for (QWidget* w :
         std::initializer_list<QWidget*>{table_, addButton_, presetButton_, removeButton_,
                                         previewButton_, saveButton_, format_, fps_, scale_})
        w->setEnabled(true);
    // Left out of the list above because it depends on the format: after an MP4 save it stays
    // disabled.
    transparent_->setEnabled(kOutputs[size_t(std::max(format_->currentIndex(), 0))].alpha);
    closeButton_->setText(tr("Закрыть"));
    if (!failure.isEmpty())
        status_->setText(failure);
    else if (stop_)
        status_->setText(tr("Сохранение остановлено: файл не записан."));
    else
        status_->setText(tr("Сохранено: %1").arg(path));
    return written;
}

}  // namespace rovedaru
