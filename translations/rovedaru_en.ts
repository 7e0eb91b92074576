<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_GB" sourcelanguage="ru_RU">
<context>
    <name>AnimationDialog</name>
    <message>
        <source>Анимация</source>
        <translation>Animation</translation>
    </message>
    <message>
        <source>Время, с</source>
        <translation>Time, s</translation>
    </message>
    <message>
        <source>Переход</source>
        <translation>Easing</translation>
    </message>
    <message>
        <source>Вид</source>
        <translation>Look</translation>
    </message>
    <message>
        <source>Добавить кадр</source>
        <translation>Add keyframe</translation>
    </message>
    <message>
        <source>Из настроек…</source>
        <translation>From settings…</translation>
    </message>
    <message>
        <source>Удалить</source>
        <translation>Remove</translation>
    </message>
    <message>
        <source>Просмотр</source>
        <translation>Preview</translation>
    </message>
    <message>
        <source>Сохранить…</source>
        <translation>Save…</translation>
    </message>
    <message>
        <source>Закрыть</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>Прозрачный фон</source>
        <translation>Transparent background</translation>
    </message>
    <message>
        <source>Формат</source>
        <translation>Format</translation>
    </message>
    <message>
        <source>Кадров в секунду</source>
        <translation>Frames a second</translation>
    </message>
    <message>
        <source>Остановить</source>
        <translation>Stop</translation>
    </message>
    <message>
        <source>Сохранение остановлено: файл не записан.</source>
        <translation>Saving stopped: no file was written.</translation>
    </message>
    <message>
        <source>Сохранено: %1</source>
        <translation>Saved: %1</translation>
    </message>
    <message>
        <source>Размер, % картинки</source>
        <translation>Size, % of the picture</translation>
    </message>
</context>
<context>
    <name>EffectsPanel</name>
    <message>
        <source>Эффекты</source>
        <translation>Effects</translation>
    </message>
    <message>
        <source>Контур</source>
        <translation>Outline</translation>
    </message>
    <message>
        <source>Цвет контура</source>
        <translation>Outline colour</translation>
    </message>
    <message>
        <source>вокруг надписи</source>
        <translation>around the lettering</translation>
    </message>
    <message>
        <source>вокруг лица</source>
        <translation>around the face</translation>
    </message>
    <message>
        <source>Цвет конца шлейфа</source>
        <translation>Trail end colour</translation>
    </message>
    <message>
        <source>Затухание</source>
        <translation>Fade</translation>
    </message>
    <message>
        <source>Интервал</source>
        <translation>Spacing</translation>
    </message>
    <message>
        <source>Сброс</source>
        <translation>Reset</translation>
    </message>
    <message>
        <source>Кернинг</source>
        <translation>Kerning</translation>
    </message>
    <message>
        <source>Выравнивание</source>
        <translation>Alignment</translation>
    </message>
    <message>
        <source>по левому краю</source>
        <translation>left</translation>
    </message>
    <message>
        <source>по центру</source>
        <translation>centre</translation>
    </message>
    <message>
        <source>по правому краю</source>
        <translation>right</translation>
    </message>
    <message>
        <source>Межстрочный интервал</source>
        <translation>Line spacing</translation>
    </message>
    <message>
        <source>Шлейф</source>
        <translation>Trail</translation>
    </message>
    <message>
        <source>Перспектива</source>
        <translation>Perspective</translation>
    </message>
    <message>
        <source>Тень и свечение</source>
        <translation>Shadow and glow</translation>
    </message>
    <message>
        <source>Мягкая тень</source>
        <translation>Soft shadow</translation>
    </message>
    <message>
        <source>Размытие</source>
        <translation>Blur</translation>
    </message>
    <message>
        <source>Цвет тени</source>
        <translation>Shadow colour</translation>
    </message>
    <message>
        <source>Прозрачность</source>
        <translation>Opacity</translation>
    </message>
    <message>
        <source>Сдвиг по X</source>
        <translation>Shift X</translation>
    </message>
    <message>
        <source>Сдвиг по Y</source>
        <translation>Shift Y</translation>
    </message>
    <message>
        <source>Свечение</source>
        <translation>Glow</translation>
    </message>
    <message>
        <source>Цвет свечения</source>
        <translation>Glow colour</translation>
    </message>
    <message>
        <source>Охват</source>
        <translation>Spread</translation>
    </message>
    <message>
        <source>Лицо</source>
        <translation>Face</translation>
    </message>
    <message>
        <source>Градиент лица</source>
        <translation>Face gradient</translation>
    </message>
    <message>
        <source>Угол</source>
        <translation>Angle</translation>
    </message>
    <message>
        <source>Текст</source>
        <translation>Text</translation>
    </message>
    <message>
        <source>Дуга</source>
        <translation>Arc</translation>
    </message>
</context>
<context>
    <name>LinesDialog</name>
    <message>
        <source>Несколько строк</source>
        <translation>Several lines</translation>
    </message>
    <message>
        <source>ОК</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Отмена</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>MainWindow</name>
    <message>
        <source>Сохранить как... все люди</source>
        <translation>Save as... everyone</translation>
    </message>
    <message>
        <source>Выберите цвет тени</source>
        <translation>Choose the shadow colour</translation>
    </message>
    <message>
        <source>Наклонный шрифт</source>
        <translation>Italic</translation>
    </message>
    <message>
        <source>Подчеркивание</source>
        <translation>Underline</translation>
    </message>
    <message>
        <source>Жирный</source>
        <translation>Bold</translation>
    </message>
    <message>
        <source>Отключить лицевой цвет</source>
        <translation>Face colour off</translation>
    </message>
    <message>
        <source>Чёрно белый режим</source>
        <translation>Black and white</translation>
    </message>
    <message>
        <source>Пропорциональная загрузка</source>
        <translation>Load at its own scale</translation>
    </message>
    <message>
        <source>Запись последовательности файлов</source>
        <translation>Save a numbered series of files</translation>
    </message>
    <message>
        <source>Изменить направление тени</source>
        <translation>Change the direction of the shadow</translation>
    </message>
    <message>
        <source>Загрузить</source>
        <translation>Load</translation>
    </message>
    <message>
        <source>Очистить</source>
        <translation>Clear</translation>
    </message>
    <message>
        <source>Позвонить</source>
        <translation>Call</translation>
    </message>
    <message>
        <source>Сообщить</source>
        <translation>Report</translation>
    </message>
    <message>
        <source>Выход</source>
        <translation>Exit</translation>
    </message>
    <message>
        <source>Копировать только надпись</source>
        <translation>Copy the lettering only</translation>
    </message>
    <message>
        <source>Интенсивность</source>
        <translation>Intensity</translation>
    </message>
    <message>
        <source>Наклон</source>
        <translation>Slope</translation>
    </message>
    <message>
        <source>Ширина</source>
        <translation>Width</translation>
    </message>
    <message>
        <source>Шлейф</source>
        <translation>Trail</translation>
    </message>
    <message>
        <source>Размер</source>
        <translation>Size</translation>
    </message>
    <message>
        <source>Высота</source>
        <translation>Height</translation>
    </message>
    <message>
        <source>Выделение</source>
        <translation>Selection</translation>
    </message>
    <message>
        <source>Копирование выделенного фрагмента</source>
        <translation>Copy the selected part</translation>
    </message>
    <message>
        <source>Редактор I_View. Должен находится в каталоге с программой \view\i_view32.exe</source>
        <translation>The I_View editor. It must be in the program&apos;s folder as \view\i_view32.exe</translation>
    </message>
    <message>
        <source>Лицевой цвет</source>
        <translation>Face colour</translation>
    </message>
    <message>
        <source>лицо / фон</source>
        <translation>face / back</translation>
    </message>
    <message>
        <source>Вставить картинку</source>
        <translation>Paste picture</translation>
    </message>
    <message>
        <source>Загружен первый файл из %1: %2</source>
        <translation>Loaded the first file of %1: %2</translation>
    </message>
    <message>
        <source>Эффекты…</source>
        <translation>Effects…</translation>
    </message>
    <message>
        <source>Введите текст</source>
        <translation>Enter text</translation>
    </message>
    <message>
        <source>Сохранить настройки…</source>
        <translation>Save settings…</translation>
    </message>
    <message>
        <source>Загрузить настройки…</source>
        <translation>Load settings…</translation>
    </message>
    <message>
        <source>Настройки надписи (*.rovedaru)</source>
        <translation>Lettering settings (*.rovedaru)</translation>
    </message>
    <message>
        <source>Сохранить настройки</source>
        <translation>Save settings</translation>
    </message>
    <message>
        <source>Копировать как команду</source>
        <translation>Copy as command line</translation>
    </message>
    <message>
        <source>Отменить</source>
        <translation>Undo</translation>
    </message>
    <message>
        <source>Повторить</source>
        <translation>Redo</translation>
    </message>
    <message>
        <source>Текст слишком длинный: в поле остаются его первые %1 знаков.</source>
        <translation>The text is too long: the field keeps its first %1 characters.</translation>
    </message>
    <message>
        <source>Несколько строк…</source>
        <translation>Several lines…</translation>
    </message>
    <message>
        <source>Анимация…</source>
        <translation>Animation…</translation>
    </message>
    <message>
        <source>Сохранить анимацию</source>
        <translation>Save animation</translation>
    </message>
    <message>
        <source>Анимация (*.%1)</source>
        <translation>Animation (*.%1)</translation>
    </message>
    <message>
        <source>Работа, не сохранённая при прошлом закрытии, не восстанавливается: %1. Её копия отложена в %2.</source>
        <translation>The work not saved when the program last closed cannot be restored: %1. Its copy has been set aside in %2.</translation>
    </message>
    <message>
        <source>Настройки и картинки с ними (*.rovedaru;*.png;*.webp;*.svg;*.pdf)</source>
        <translation>Settings and pictures that keep them (*.rovedaru;*.png;*.webp;*.svg;*.pdf)</translation>
    </message>
    <message>
        <source>Картинки с настройками (*.png;*.webp;*.svg;*.pdf)</source>
        <translation>Pictures with settings (*.png;*.webp;*.svg;*.pdf)</translation>
    </message>
</context>
<context>
    <name>rovedaru::CallWindow</name>
    <message>
        <source>Говорите! Я,Вас,слушаю</source>
        <translation>Go ahead! I am listening</translation>
    </message>
</context>
<context>
    <name>rovedaru::Dialogs</name>
    <message>
        <source>Файл %1 уже существует. Заменить?</source>
        <translation>The file %1 already exists. Replace it?</translation>
    </message>
    <message>
        <source>Восстановить работу, не сохранённую при прошлом закрытии?</source>
        <translation>Restore the work not saved when the program last closed?</translation>
    </message>
    <message>
        <source>Восстановить</source>
        <translation>Restore</translation>
    </message>
    <message>
        <source>Отбросить</source>
        <translation>Discard</translation>
    </message>
</context>
<context>
    <name>rovedaru::Glyphs</name>
    <message>
        <source>К</source>
        <comment>the italic toggle&apos;s letter</comment>
        <translation>I</translation>
    </message>
    <message>
        <source>Ч</source>
        <comment>the underline toggle&apos;s letter</comment>
        <translation>U</translation>
    </message>
    <message>
        <source>Ж</source>
        <comment>the bold toggle&apos;s letter</comment>
        <translation>B</translation>
    </message>
    <message>
        <source>Сохранить</source>
        <comment>the save button</comment>
        <translation>Save</translation>
    </message>
    <message>
        <source>Выделение</source>
        <comment>the selection button</comment>
        <translation>Selection</translation>
    </message>
    <message>
        <source>Копирование</source>
        <comment>the copy button</comment>
        <translation>Copy</translation>
    </message>
    <message>
        <source>Выход</source>
        <comment>the exit button</comment>
        <translation>Exit</translation>
    </message>
</context>
<context>
    <name>rovedaru::LookFile</name>
    <message>
        <source>%1: в этой картинке нет настроек надписи</source>
        <translation>%1: this picture holds no lettering settings</translation>
    </message>
</context>
<context>
    <name>rovedaru::PastedPicture</name>
    <message>
        <source>There is no picture on the clipboard.</source>
        <translation>There is no picture on the clipboard.</translation>
    </message>
</context>
<context>
    <name>rovedaru::PictureFilter</name>
    <message>
        <source>PNG, только надпись (*.png)</source>
        <translation>PNG, lettering only (*.png)</translation>
    </message>
    <message>
        <source>SVG, только надпись (*.svg)</source>
        <translation>SVG, lettering only (*.svg)</translation>
    </message>
    <message>
        <source>PDF, только надпись (*.pdf)</source>
        <translation>PDF, lettering only (*.pdf)</translation>
    </message>
</context>
<context>
    <name>rovedaru::RecoveryCopy</name>
    <message>
        <source>копия повреждена: %1</source>
        <translation>the copy is damaged: %1</translation>
    </message>
    <message>
        <source>она обрывается</source>
        <translation>it ends early</translation>
    </message>
    <message>
        <source>строка «%1» не такая, как надо</source>
        <translation>the line “%1” is not as it should be</translation>
    </message>
    <message>
        <source>число «%1» не подходит</source>
        <translation>the number “%1” does not fit</translation>
    </message>
    <message>
        <source>имя файла не читается</source>
        <translation>a file name cannot be read</translation>
    </message>
    <message>
        <source>контрольная сумма фона не читается</source>
        <translation>the backdrop&apos;s checksum cannot be read</translation>
    </message>
    <message>
        <source>она слишком велика</source>
        <translation>it is too large</translation>
    </message>
    <message>
        <source>это не копия работы Rovedaru</source>
        <translation>this is not a copy of Rovedaru&apos;s work</translation>
    </message>
    <message>
        <source>копия записана другой версией программы (%1)</source>
        <translation>the copy was written by another version of the program (%1)</translation>
    </message>
    <message>
        <source>источник фона неизвестен</source>
        <translation>the backdrop&apos;s source is unknown</translation>
    </message>
    <message>
        <source>имя файла фона не читается</source>
        <translation>the backdrop&apos;s file name cannot be read</translation>
    </message>
    <message>
        <source>после её конца что-то есть</source>
        <translation>something follows its end</translation>
    </message>
    <message>
        <source>настройки не читаются (%1)</source>
        <translation>the settings cannot be read (%1)</translation>
    </message>
    <message>
        <source>копия не открывается: %1</source>
        <translation>the copy cannot be opened: %1</translation>
    </message>
    <message>
        <source>фон не читается (%1)</source>
        <translation>the backdrop cannot be read (%1)</translation>
    </message>
    <message>
        <source>фон не тот, что был</source>
        <translation>the backdrop is not the one that was kept</translation>
    </message>
    <message>
        <source>Фон не восстановлен: файл «%1» изменился или пропал.</source>
        <translation>The backdrop was not restored: the file “%1” has changed or is gone.</translation>
    </message>
</context>
<context>
    <name>rovedaru::ShowShade</name>
    <message>
        <source>Выберите цвет тени: R=%1,G=%2, B=%3, Height= %4</source>
        <translation>Shadow colour: R=%1,G=%2, B=%3, Height= %4</translation>
    </message>
</context>
<context>
    <name>rovedaru::TrackBar</name>
    <message>
        <source>Такси</source>
        <translation>Taxi</translation>
    </message>
</context>
</TS>
