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
    <message>
        <source>Files Converted with Damage</source>
        <translation>破損があるまま変換されたファイル</translation>
    </message>
    <message>
        <source>Files converted with damage and what was said</source>
        <translation>破損があるまま変換されたファイルと報告内容</translation>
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
        <extracomment>Texts the toolkit-free code hands the window as ids with their arguments (frontend/portable_wording.h); the window words each (frontend/qt/window_language.cpp).</extracomment>
        <translation>変換が完了しました。</translation>
    </message>
    <message>
        <source>No Opus files were found.</source>
        <extracomment>Texts the toolkit-free code hands the window as ids with their arguments (frontend/portable_wording.h); the window words each (frontend/qt/window_language.cpp).</extracomment>
        <translation>Opus ファイルが見つかりませんでした。</translation>
    </message>
    <message>
        <source>The file could not be converted.</source>
        <extracomment>Texts the toolkit-free code hands the window as ids with their arguments (frontend/portable_wording.h); the window words each (frontend/qt/window_language.cpp).</extracomment>
        <translation>ファイルを変換できませんでした。</translation>
    </message>
    <message>
        <source>The file was not converted: not found.</source>
        <extracomment>Texts the toolkit-free code hands the window as ids with their arguments (frontend/portable_wording.h); the window words each (frontend/qt/window_language.cpp).</extracomment>
        <translation>ファイルは変換されませんでした: 見つかりません。</translation>
    </message>
    <message>
        <source>The file was not converted: a link to a missing file.</source>
        <extracomment>Texts the toolkit-free code hands the window as ids with their arguments (frontend/portable_wording.h); the window words each (frontend/qt/window_language.cpp).</extracomment>
        <translation>ファイルは変換されませんでした: 存在しないファイルへのリンクです。</translation>
    </message>
    <message>
        <source>The file was not converted: not a regular file.</source>
        <extracomment>Texts the toolkit-free code hands the window as ids with their arguments (frontend/portable_wording.h); the window words each (frontend/qt/window_language.cpp).</extracomment>
        <translation>ファイルは変換されませんでした: 通常のファイルではありません。</translation>
    </message>
    <message>
        <source>The file was not converted: not an Opus recording.</source>
        <extracomment>Texts the toolkit-free code hands the window as ids with their arguments (frontend/portable_wording.h); the window words each (frontend/qt/window_language.cpp).</extracomment>
        <translation>ファイルは変換されませんでした: Opus の録音ではありません。</translation>
    </message>
    <message>
        <source>The file was not converted: an Opus recording not named .opus.</source>
        <extracomment>Texts the toolkit-free code hands the window as ids with their arguments (frontend/portable_wording.h); the window words each (frontend/qt/window_language.cpp).</extracomment>
        <translation>ファイルは変換されませんでした: 名前が .opus で終わらない Opus の録音です。</translation>
    </message>
    <message>
        <source>The file was not converted: name too long.</source>
        <extracomment>Texts the toolkit-free code hands the window as ids with their arguments (frontend/portable_wording.h); the window words each (frontend/qt/window_language.cpp).</extracomment>
        <translation>ファイルは変換されませんでした: 名前が長すぎます。</translation>
    </message>
    <message>
        <source>Converted, but the file had damage.</source>
        <extracomment>Texts the toolkit-free code hands the window as ids with their arguments (frontend/portable_wording.h); the window words each (frontend/qt/window_language.cpp).</extracomment>
        <translation>変換しましたが、ファイルに破損がありました。</translation>
    </message>
    <message numerus="yes">
        <source>Converted, but %n of %1 files had damage.</source>
        <extracomment>Texts the toolkit-free code hands the window as ids with their arguments (frontend/portable_wording.h); the window words each (frontend/qt/window_language.cpp).</extracomment>
        <translation>
            <numerusform>変換しましたが、%1 個中 %n 個のファイルに破損がありました。</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n of %1 files could not be converted.</source>
        <extracomment>Texts the toolkit-free code hands the window as ids with their arguments (frontend/portable_wording.h); the window words each (frontend/qt/window_language.cpp).</extracomment>
        <translation>
            <numerusform>%1 個中 %n 個のファイルを変換できませんでした。</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n of %1 files could not be converted, and %2</source>
        <extracomment>Texts the toolkit-free code hands the window as ids with their arguments (frontend/portable_wording.h); the window words each (frontend/qt/window_language.cpp).</extracomment>
        <translation>
            <numerusform>%1 個中 %n 個のファイルを変換できず、%2</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n had damage.</source>
        <extracomment>Texts the toolkit-free code hands the window as ids with their arguments (frontend/portable_wording.h); the window words each (frontend/qt/window_language.cpp).</extracomment>
        <translation>
            <numerusform>%n 個に破損がありました。</numerusform>
        </translation>
    </message>
    <message>
        <source>(%1 of %2)</source>
        <extracomment>Texts the toolkit-free code hands the window as ids with their arguments (frontend/portable_wording.h); the window words each (frontend/qt/window_language.cpp).</extracomment>
        <translation>(%1/%2)</translation>
    </message>
    <message>
        <source>(the converter gave no message)</source>
        <extracomment>Texts the toolkit-free code hands the window as ids with their arguments (frontend/portable_wording.h); the window words each (frontend/qt/window_language.cpp).</extracomment>
        <translation>（変換プログラムからのメッセージはありません）</translation>
    </message>
    <message>
        <source>Converted with damage: what was missing is left out.</source>
        <extracomment>Texts the toolkit-free code hands the window as ids with their arguments (frontend/portable_wording.h); the window words each (frontend/qt/window_language.cpp).</extracomment>
        <translation>破損があるまま変換しました: 欠けた部分は省かれています。</translation>
    </message>
    <message>
        <source>The WAV file that was already there was kept as it was.</source>
        <extracomment>Texts the toolkit-free code hands the window as ids with their arguments (frontend/portable_wording.h); the window words each (frontend/qt/window_language.cpp).</extracomment>
        <translation>既存の WAV ファイルはそのまま残されています。</translation>
    </message>
    <message numerus="yes">
        <source>[lines left out here: %n]</source>
        <extracomment>Texts the toolkit-free code hands the window as ids with their arguments (frontend/portable_wording.h); the window words each (frontend/qt/window_language.cpp).</extracomment>
        <translation>
            <numerusform>[ここで %n 行を省略]</numerusform>
        </translation>
    </message>
    <message>
        <source>Not found.</source>
        <extracomment>Texts the toolkit-free code hands the window as ids with their arguments (frontend/portable_wording.h); the window words each (frontend/qt/window_language.cpp).</extracomment>
        <translation>見つかりません。</translation>
    </message>
    <message>
        <source>A link to a missing file.</source>
        <extracomment>Texts the toolkit-free code hands the window as ids with their arguments (frontend/portable_wording.h); the window words each (frontend/qt/window_language.cpp).</extracomment>
        <translation>存在しないファイルへのリンクです。</translation>
    </message>
    <message>
        <source>Not a regular file.</source>
        <extracomment>Texts the toolkit-free code hands the window as ids with their arguments (frontend/portable_wording.h); the window words each (frontend/qt/window_language.cpp).</extracomment>
        <translation>通常のファイルではありません。</translation>
    </message>
    <message>
        <source>Not an Opus recording.</source>
        <extracomment>Texts the toolkit-free code hands the window as ids with their arguments (frontend/portable_wording.h); the window words each (frontend/qt/window_language.cpp).</extracomment>
        <translation>Opus の録音ではありません。</translation>
    </message>
    <message>
        <source>An Opus recording not named .opus.</source>
        <extracomment>Texts the toolkit-free code hands the window as ids with their arguments (frontend/portable_wording.h); the window words each (frontend/qt/window_language.cpp).</extracomment>
        <translation>名前が .opus で終わらない Opus の録音です。</translation>
    </message>
    <message>
        <source>Name too long.</source>
        <extracomment>Texts the toolkit-free code hands the window as ids with their arguments (frontend/portable_wording.h); the window words each (frontend/qt/window_language.cpp).</extracomment>
        <translation>名前が長すぎます。</translation>
    </message>
    <message>
        <source>No such file: it was moved or deleted.</source>
        <extracomment>Texts the toolkit-free code hands the window as ids with their arguments (frontend/portable_wording.h); the window words each (frontend/qt/window_language.cpp).</extracomment>
        <translation>ファイルがありません: 移動または削除されました。</translation>
    </message>
    <message>
        <source>Permission denied: the file may not be read.</source>
        <extracomment>Texts the toolkit-free code hands the window as ids with their arguments (frontend/portable_wording.h); the window words each (frontend/qt/window_language.cpp).</extracomment>
        <translation>アクセスが拒否されました: ファイルを読み取れません。</translation>
    </message>
    <message>
        <source>It is a folder, not a file.</source>
        <extracomment>Texts the toolkit-free code hands the window as ids with their arguments (frontend/portable_wording.h); the window words each (frontend/qt/window_language.cpp).</extracomment>
        <translation>ファイルではなくフォルダーです。</translation>
    </message>
    <message>
        <source>The file could not be read.</source>
        <extracomment>Texts the toolkit-free code hands the window as ids with their arguments (frontend/portable_wording.h); the window words each (frontend/qt/window_language.cpp).</extracomment>
        <translation>ファイルを読み取れませんでした。</translation>
    </message>
    <message>
        <source>The file could not be read (%1).</source>
        <extracomment>Texts the toolkit-free code hands the window as ids with their arguments (frontend/portable_wording.h); the window words each (frontend/qt/window_language.cpp).</extracomment>
        <translation>ファイルを読み取れませんでした (%1)。</translation>
    </message>
    <message>
        <source>Not an Ogg Opus stream.</source>
        <extracomment>Texts the toolkit-free code hands the window as ids with their arguments (frontend/portable_wording.h); the window words each (frontend/qt/window_language.cpp).</extracomment>
        <translation>Ogg Opus ストリームではありません。</translation>
    </message>
    <message>
        <source>Damaged header: the start of the file is broken.</source>
        <extracomment>Texts the toolkit-free code hands the window as ids with their arguments (frontend/portable_wording.h); the window words each (frontend/qt/window_language.cpp).</extracomment>
        <translation>ヘッダーが破損しています: ファイルの先頭が壊れています。</translation>
    </message>
    <message>
        <source>Made in a newer version of the Opus format, which this program cannot read.</source>
        <extracomment>Texts the toolkit-free code hands the window as ids with their arguments (frontend/portable_wording.h); the window words each (frontend/qt/window_language.cpp).</extracomment>
        <translation>このプログラムでは読み取れない新しいバージョンの Opus 形式で作成されています。</translation>
    </message>
    <message>
        <source>Uses a channel layout that this program cannot decode.</source>
        <extracomment>Texts the toolkit-free code hands the window as ids with their arguments (frontend/portable_wording.h); the window words each (frontend/qt/window_language.cpp).</extracomment>
        <translation>このプログラムではデコードできないチャンネル配置を使用しています。</translation>
    </message>
    <message>
        <source>Damaged audio data: decoding stopped at the damage.</source>
        <extracomment>Texts the toolkit-free code hands the window as ids with their arguments (frontend/portable_wording.h); the window words each (frontend/qt/window_language.cpp).</extracomment>
        <translation>音声データが破損しています: 破損箇所でデコードを中止しました。</translation>
    </message>
    <message>
        <source>The number of channels changes partway through the file.</source>
        <extracomment>Texts the toolkit-free code hands the window as ids with their arguments (frontend/portable_wording.h); the window words each (frontend/qt/window_language.cpp).</extracomment>
        <translation>ファイルの途中でチャンネル数が変わります。</translation>
    </message>
    <message>
        <source>The WAV file would overwrite the recording itself.</source>
        <extracomment>Texts the toolkit-free code hands the window as ids with their arguments (frontend/portable_wording.h); the window words each (frontend/qt/window_language.cpp).</extracomment>
        <translation>WAV ファイルが録音ファイルそのものを上書きしてしまいます。</translation>
    </message>
    <message>
        <source>Disk full: the WAV file could not be written.</source>
        <extracomment>Texts the toolkit-free code hands the window as ids with their arguments (frontend/portable_wording.h); the window words each (frontend/qt/window_language.cpp).</extracomment>
        <translation>ディスクがいっぱいです: WAV ファイルを書き込めませんでした。</translation>
    </message>
    <message>
        <source>The WAV file grew too large for its disk.</source>
        <extracomment>Texts the toolkit-free code hands the window as ids with their arguments (frontend/portable_wording.h); the window words each (frontend/qt/window_language.cpp).</extracomment>
        <translation>WAV ファイルがディスクに対して大きくなりすぎました。</translation>
    </message>
    <message>
        <source>Permission denied: the WAV file may not be written in this folder.</source>
        <extracomment>Texts the toolkit-free code hands the window as ids with their arguments (frontend/portable_wording.h); the window words each (frontend/qt/window_language.cpp).</extracomment>
        <translation>アクセスが拒否されました: このフォルダーには WAV ファイルを書き込めません。</translation>
    </message>
    <message>
        <source>The disk is read-only: the WAV file could not be written.</source>
        <extracomment>Texts the toolkit-free code hands the window as ids with their arguments (frontend/portable_wording.h); the window words each (frontend/qt/window_language.cpp).</extracomment>
        <translation>ディスクが読み取り専用です: WAV ファイルを書き込めませんでした。</translation>
    </message>
    <message>
        <source>A folder has the WAV file's name.</source>
        <extracomment>Texts the toolkit-free code hands the window as ids with their arguments (frontend/portable_wording.h); the window words each (frontend/qt/window_language.cpp).</extracomment>
        <translation>WAV ファイルと同じ名前のフォルダーがあります。</translation>
    </message>
    <message>
        <source>The WAV file could not be written.</source>
        <extracomment>Texts the toolkit-free code hands the window as ids with their arguments (frontend/portable_wording.h); the window words each (frontend/qt/window_language.cpp).</extracomment>
        <translation>WAV ファイルを書き込めませんでした。</translation>
    </message>
    <message>
        <source>The WAV file could not be written (%1).</source>
        <extracomment>Texts the toolkit-free code hands the window as ids with their arguments (frontend/portable_wording.h); the window words each (frontend/qt/window_language.cpp).</extracomment>
        <translation>WAV ファイルを書き込めませんでした (%1)。</translation>
    </message>
    <message>
        <source>Out of memory.</source>
        <extracomment>Texts the toolkit-free code hands the window as ids with their arguments (frontend/portable_wording.h); the window words each (frontend/qt/window_language.cpp).</extracomment>
        <translation>メモリが不足しています。</translation>
    </message>
    <message>
        <source>The WAV file's name is a symbolic link: nothing was written through it.</source>
        <extracomment>Texts the toolkit-free code hands the window as ids with their arguments (frontend/portable_wording.h); the window words each (frontend/qt/window_language.cpp).</extracomment>
        <translation>WAV ファイルの名前はシンボリックリンクです: リンク先には何も書き込みませんでした。</translation>
    </message>
    <message>
        <source>Something that is not a file (a pipe, a device) has the WAV file's name.</source>
        <extracomment>Texts the toolkit-free code hands the window as ids with their arguments (frontend/portable_wording.h); the window words each (frontend/qt/window_language.cpp).</extracomment>
        <translation>ファイルではないもの (パイプ、デバイス) が WAV ファイルと同じ名前です。</translation>
    </message>
    <message>
        <source>Another program has the WAV file open.</source>
        <extracomment>Texts the toolkit-free code hands the window as ids with their arguments (frontend/portable_wording.h); the window words each (frontend/qt/window_language.cpp).</extracomment>
        <translation>別のプログラムが WAV ファイルを開いています。</translation>
    </message>
    <message>
        <source>The decoder stopped on this file: it may be damaged or crafted; nothing else was affected.</source>
        <extracomment>Texts the toolkit-free code hands the window as ids with their arguments (frontend/portable_wording.h); the window words each (frontend/qt/window_language.cpp).</extracomment>
        <translation>このファイルでデコーダーが停止しました: 破損しているか細工されている可能性があります。ほかには影響していません。</translation>
    </message>
    <message>
        <source>"%1" is neither a switch nor an existing file or folder.</source>
        <extracomment>Texts the toolkit-free code hands the window as ids with their arguments (frontend/portable_wording.h); the window words each (frontend/qt/window_language.cpp).</extracomment>
        <translation>「%1」はスイッチでも、既存のファイルやフォルダーでもありません。</translation>
    </message>
    <message>
        <source>"%1" was not found.</source>
        <extracomment>Texts the toolkit-free code hands the window as ids with their arguments (frontend/portable_wording.h); the window words each (frontend/qt/window_language.cpp).</extracomment>
        <translation>「%1」が見つかりませんでした。</translation>
    </message>
</context>
</TS>
