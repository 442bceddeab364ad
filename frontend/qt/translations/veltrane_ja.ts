<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ja" sourcelanguage="en">
<context>
    <name>CVeltraneDlg</name>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>キャンセル</translation>
    </message>
    <message>
        <source>&amp;Details...</source>
        <translation>詳細(&amp;D)...</translation>
    </message>
    <message>
        <source>Drag and Drop Opus files here.</source>
        <translation>Opus ファイルをここにドラッグ＆ドロップしてください。</translation>
    </message>
    <message>
        <source>&amp;About Veltrane...</source>
        <translation>Veltrane のバージョン情報(&amp;A)...</translation>
    </message>
    <message>
        <source>Converts Ogg Opus files to WAV files</source>
        <translation>Ogg Opus ファイルを WAV ファイルに変換します</translation>
    </message>
    <message>
        <source>Drop area</source>
        <translation>ドロップ領域</translation>
    </message>
    <message>
        <source>Conversion progress</source>
        <translation>変換の進行状況</translation>
    </message>
    <message>
        <source>Seconds of the current file converted</source>
        <translation>現在のファイルの変換済みの秒数</translation>
    </message>
    <message>
        <source>Status</source>
        <translation>状態</translation>
    </message>
    <message>
        <source>Close the window</source>
        <translation>ウィンドウを閉じます</translation>
    </message>
    <message>
        <source>Stop converting and close the window</source>
        <translation>変換を中止してウィンドウを閉じます</translation>
    </message>
    <message>
        <source>Show which files could not be converted, and why</source>
        <translation>変換できなかったファイルとその理由を表示します</translation>
    </message>
</context>
<context>
    <name>CAboutDlg</name>
    <message>
        <source>About Veltrane</source>
        <translation>Veltrane のバージョン情報</translation>
    </message>
    <message>
        <source>Veltrane, Version %1</source>
        <translation>Veltrane バージョン %1</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
</context>
<context>
    <name>CFailureDetailsDlg</name>
    <message>
        <source>Files Not Converted</source>
        <translation>変換されなかったファイル</translation>
    </message>
    <message>
        <source>Files not converted and the reasons</source>
        <translation>変換されなかったファイルとその理由</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>閉じる</translation>
    </message>
</context>
<context>
    <name>CVeltraneApp</name>
    <message>
        <source>%1: cannot connect to the D-Bus session bus, which it needs for its automation service.  Start it from a desktop session, which provides the bus, or give it a bus of its own: dbus-run-session -- %1</source>
        <translation>%1: 自動化サービスに必要な D-Bus セッションバスに接続できません。バスを用意するデスクトップセッションから起動するか、専用のバスを用意してください: dbus-run-session -- %1</translation>
    </message>
</context>
<context>
    <name>DesktopNotification</name>
    <message>
        <source>Show</source>
        <translation>表示</translation>
    </message>
</context>
<context>
    <name>PortableText</name>
    <message>
        <source>Conversion Complete.</source>
        <extracomment>Texts that the toolkit-free code words in English (frontend/conversion_batch.cpp); the window looks each one up by its pattern (frontend/portable_wording.cpp).</extracomment>
        <translation>変換が完了しました。</translation>
    </message>
    <message>
        <source>The file could not be converted.</source>
        <extracomment>Texts that the toolkit-free code words in English (frontend/conversion_batch.cpp); the window looks each one up by its pattern (frontend/portable_wording.cpp).</extracomment>
        <translation>ファイルを変換できませんでした。</translation>
    </message>
    <message>
        <source>%1 of %2 files could not be converted.</source>
        <extracomment>Texts that the toolkit-free code words in English (frontend/conversion_batch.cpp); the window looks each one up by its pattern (frontend/portable_wording.cpp).</extracomment>
        <translation>%2 個中 %1 個のファイルを変換できませんでした。</translation>
    </message>
    <message>
        <source>%1 (%2 of %3)</source>
        <extracomment>Texts that the toolkit-free code words in English (frontend/conversion_batch.cpp); the window looks each one up by its pattern (frontend/portable_wording.cpp).</extracomment>
        <translation>%1 (%2/%3)</translation>
    </message>
    <message>
        <source>(the converter gave no message)</source>
        <extracomment>Texts that the toolkit-free code words in English (frontend/conversion_batch.cpp); the window looks each one up by its pattern (frontend/portable_wording.cpp).</extracomment>
        <translation>（変換プログラムからのメッセージはありません）</translation>
    </message>
</context>
</TS>
