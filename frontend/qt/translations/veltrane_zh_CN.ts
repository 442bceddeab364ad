<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN" sourcelanguage="en">
<context>
    <name>CVeltraneDlg</name>
    <message>
        <source>OK</source>
        <translation>确定</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>&amp;Details...</source>
        <translation>详细信息(&amp;D)...</translation>
    </message>
    <message>
        <source>Drag and Drop Opus files here.</source>
        <translation>将 Opus 文件拖放到此处。</translation>
    </message>
    <message>
        <source>&amp;About Veltrane...</source>
        <translation>关于 Veltrane(&amp;A)...</translation>
    </message>
    <message>
        <source>Converts Ogg Opus files to WAV files</source>
        <translation>将 Ogg Opus 文件转换为 WAV 文件</translation>
    </message>
    <message>
        <source>Drop area</source>
        <translation>拖放区域</translation>
    </message>
    <message>
        <source>Conversion progress</source>
        <translation>转换进度</translation>
    </message>
    <message>
        <source>Seconds of the current file converted</source>
        <translation>当前文件已转换的秒数</translation>
    </message>
    <message>
        <source>Status</source>
        <translation>状态</translation>
    </message>
    <message>
        <source>Close the window</source>
        <translation>关闭窗口</translation>
    </message>
    <message>
        <source>Stop converting and close the window</source>
        <translation>停止转换并关闭窗口</translation>
    </message>
    <message>
        <source>Show which files could not be converted, and why</source>
        <translation>显示哪些文件无法转换及其原因</translation>
    </message>
</context>
<context>
    <name>CAboutDlg</name>
    <message>
        <source>About Veltrane</source>
        <translation>关于 Veltrane</translation>
    </message>
    <message>
        <source>Veltrane, Version %1</source>
        <translation>Veltrane 版本 %1</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>确定</translation>
    </message>
</context>
<context>
    <name>CFailureDetailsDlg</name>
    <message>
        <source>Files Not Converted</source>
        <translation>未转换的文件</translation>
    </message>
    <message>
        <source>Files not converted and the reasons</source>
        <translation>未转换的文件及原因</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>关闭</translation>
    </message>
    <message>
        <source>Files Converted with Damage</source>
        <translation>带损坏转换的文件</translation>
    </message>
    <message>
        <source>Files converted with damage and what was said</source>
        <translation>带损坏转换的文件及相关信息</translation>
    </message>
</context>
<context>
    <name>CVeltraneApp</name>
    <message>
        <source>%1: cannot connect to the D-Bus session bus, which it needs for its automation service.  Start it from a desktop session, which provides the bus, or give it a bus of its own: dbus-run-session -- %1</source>
        <translation>%1：无法连接到其自动化服务所需的 D-Bus 会话总线。请从提供该总线的桌面会话中启动它，或为其提供单独的总线：dbus-run-session -- %1</translation>
    </message>
</context>
<context>
    <name>DesktopNotification</name>
    <message>
        <source>Show</source>
        <translation>显示</translation>
    </message>
</context>
<context>
    <name>PortableText</name>
    <message>
        <source>Conversion Complete.</source>
        <extracomment>Texts the toolkit-free code hands the window as ids with their arguments (frontend/portable_wording.h); the window words each (frontend/qt/window_language.cpp).</extracomment>
        <translation>转换完成。</translation>
    </message>
    <message>
        <source>No Opus files were found.</source>
        <extracomment>Texts the toolkit-free code hands the window as ids with their arguments (frontend/portable_wording.h); the window words each (frontend/qt/window_language.cpp).</extracomment>
        <translation>未找到 Opus 文件。</translation>
    </message>
    <message>
        <source>The file could not be converted.</source>
        <extracomment>Texts the toolkit-free code hands the window as ids with their arguments (frontend/portable_wording.h); the window words each (frontend/qt/window_language.cpp).</extracomment>
        <translation>无法转换该文件。</translation>
    </message>
    <message>
        <source>The file was not converted: not found.</source>
        <extracomment>Texts the toolkit-free code hands the window as ids with their arguments (frontend/portable_wording.h); the window words each (frontend/qt/window_language.cpp).</extracomment>
        <translation>文件未转换：未找到。</translation>
    </message>
    <message>
        <source>The file was not converted: a link to a missing file.</source>
        <extracomment>Texts the toolkit-free code hands the window as ids with their arguments (frontend/portable_wording.h); the window words each (frontend/qt/window_language.cpp).</extracomment>
        <translation>文件未转换：指向缺失文件的链接。</translation>
    </message>
    <message>
        <source>The file was not converted: not a regular file.</source>
        <extracomment>Texts the toolkit-free code hands the window as ids with their arguments (frontend/portable_wording.h); the window words each (frontend/qt/window_language.cpp).</extracomment>
        <translation>文件未转换：不是普通文件。</translation>
    </message>
    <message>
        <source>The file was not converted: not an Opus recording.</source>
        <extracomment>Texts the toolkit-free code hands the window as ids with their arguments (frontend/portable_wording.h); the window words each (frontend/qt/window_language.cpp).</extracomment>
        <translation>文件未转换：不是 Opus 录音。</translation>
    </message>
    <message>
        <source>The file was not converted: an Opus recording not named .opus.</source>
        <extracomment>Texts the toolkit-free code hands the window as ids with their arguments (frontend/portable_wording.h); the window words each (frontend/qt/window_language.cpp).</extracomment>
        <translation>文件未转换：是名称不以 .opus 结尾的 Opus 录音。</translation>
    </message>
    <message>
        <source>The file was not converted: name too long.</source>
        <extracomment>Texts the toolkit-free code hands the window as ids with their arguments (frontend/portable_wording.h); the window words each (frontend/qt/window_language.cpp).</extracomment>
        <translation>文件未转换：名称过长。</translation>
    </message>
    <message>
        <source>Converted, but the file had damage.</source>
        <extracomment>Texts the toolkit-free code hands the window as ids with their arguments (frontend/portable_wording.h); the window words each (frontend/qt/window_language.cpp).</extracomment>
        <translation>已转换，但文件有损坏。</translation>
    </message>
    <message numerus="yes">
        <source>Converted, but %n of %1 files had damage.</source>
        <extracomment>Texts the toolkit-free code hands the window as ids with their arguments (frontend/portable_wording.h); the window words each (frontend/qt/window_language.cpp).</extracomment>
        <translation>
            <numerusform>已转换，但 %1 个文件中有 %n 个有损坏。</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n of %1 files could not be converted.</source>
        <extracomment>Texts the toolkit-free code hands the window as ids with their arguments (frontend/portable_wording.h); the window words each (frontend/qt/window_language.cpp).</extracomment>
        <translation>
            <numerusform>%1 个文件中有 %n 个无法转换。</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n of %1 files could not be converted, and %2</source>
        <extracomment>Texts the toolkit-free code hands the window as ids with their arguments (frontend/portable_wording.h); the window words each (frontend/qt/window_language.cpp).</extracomment>
        <translation>
            <numerusform>%1 个文件中有 %n 个无法转换，%2</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n had damage.</source>
        <extracomment>Texts the toolkit-free code hands the window as ids with their arguments (frontend/portable_wording.h); the window words each (frontend/qt/window_language.cpp).</extracomment>
        <translation>
            <numerusform>另有 %n 个有损坏。</numerusform>
        </translation>
    </message>
    <message>
        <source>(%1 of %2)</source>
        <extracomment>Texts the toolkit-free code hands the window as ids with their arguments (frontend/portable_wording.h); the window words each (frontend/qt/window_language.cpp).</extracomment>
        <translation>（第 %1 个，共 %2 个）</translation>
    </message>
    <message>
        <source>(the converter gave no message)</source>
        <extracomment>Texts the toolkit-free code hands the window as ids with their arguments (frontend/portable_wording.h); the window words each (frontend/qt/window_language.cpp).</extracomment>
        <translation>（转换程序未给出任何消息）</translation>
    </message>
    <message>
        <source>Converted with damage: what was missing is left out.</source>
        <extracomment>Texts the toolkit-free code hands the window as ids with their arguments (frontend/portable_wording.h); the window words each (frontend/qt/window_language.cpp).</extracomment>
        <translation>已带损坏转换：缺失部分已略去。</translation>
    </message>
    <message>
        <source>The WAV file that was already there was kept as it was.</source>
        <extracomment>Texts the toolkit-free code hands the window as ids with their arguments (frontend/portable_wording.h); the window words each (frontend/qt/window_language.cpp).</extracomment>
        <translation>已有的 WAV 文件保持原样。</translation>
    </message>
    <message numerus="yes">
        <source>[lines left out here: %n]</source>
        <extracomment>Texts the toolkit-free code hands the window as ids with their arguments (frontend/portable_wording.h); the window words each (frontend/qt/window_language.cpp).</extracomment>
        <translation>
            <numerusform>[此处省略了 %n 行]</numerusform>
        </translation>
    </message>
    <message>
        <source>Not found.</source>
        <extracomment>Texts the toolkit-free code hands the window as ids with their arguments (frontend/portable_wording.h); the window words each (frontend/qt/window_language.cpp).</extracomment>
        <translation>未找到。</translation>
    </message>
    <message>
        <source>A link to a missing file.</source>
        <extracomment>Texts the toolkit-free code hands the window as ids with their arguments (frontend/portable_wording.h); the window words each (frontend/qt/window_language.cpp).</extracomment>
        <translation>指向缺失文件的链接。</translation>
    </message>
    <message>
        <source>Not a regular file.</source>
        <extracomment>Texts the toolkit-free code hands the window as ids with their arguments (frontend/portable_wording.h); the window words each (frontend/qt/window_language.cpp).</extracomment>
        <translation>不是普通文件。</translation>
    </message>
    <message>
        <source>Not an Opus recording.</source>
        <extracomment>Texts the toolkit-free code hands the window as ids with their arguments (frontend/portable_wording.h); the window words each (frontend/qt/window_language.cpp).</extracomment>
        <translation>不是 Opus 录音。</translation>
    </message>
    <message>
        <source>An Opus recording not named .opus.</source>
        <extracomment>Texts the toolkit-free code hands the window as ids with their arguments (frontend/portable_wording.h); the window words each (frontend/qt/window_language.cpp).</extracomment>
        <translation>名称不以 .opus 结尾的 Opus 录音。</translation>
    </message>
    <message>
        <source>Name too long.</source>
        <extracomment>Texts the toolkit-free code hands the window as ids with their arguments (frontend/portable_wording.h); the window words each (frontend/qt/window_language.cpp).</extracomment>
        <translation>名称过长。</translation>
    </message>
    <message>
        <source>No such file: it was moved or deleted.</source>
        <extracomment>Texts the toolkit-free code hands the window as ids with their arguments (frontend/portable_wording.h); the window words each (frontend/qt/window_language.cpp).</extracomment>
        <translation>文件不存在：已被移动或删除。</translation>
    </message>
    <message>
        <source>Permission denied: the file may not be read.</source>
        <extracomment>Texts the toolkit-free code hands the window as ids with their arguments (frontend/portable_wording.h); the window words each (frontend/qt/window_language.cpp).</extracomment>
        <translation>权限被拒绝：无法读取该文件。</translation>
    </message>
    <message>
        <source>It is a folder, not a file.</source>
        <extracomment>Texts the toolkit-free code hands the window as ids with their arguments (frontend/portable_wording.h); the window words each (frontend/qt/window_language.cpp).</extracomment>
        <translation>这是一个文件夹，不是文件。</translation>
    </message>
    <message>
        <source>The file could not be read.</source>
        <extracomment>Texts the toolkit-free code hands the window as ids with their arguments (frontend/portable_wording.h); the window words each (frontend/qt/window_language.cpp).</extracomment>
        <translation>无法读取该文件。</translation>
    </message>
    <message>
        <source>The file could not be read (%1).</source>
        <extracomment>Texts the toolkit-free code hands the window as ids with their arguments (frontend/portable_wording.h); the window words each (frontend/qt/window_language.cpp).</extracomment>
        <translation>无法读取该文件（%1）。</translation>
    </message>
    <message>
        <source>Not an Ogg Opus stream.</source>
        <extracomment>Texts the toolkit-free code hands the window as ids with their arguments (frontend/portable_wording.h); the window words each (frontend/qt/window_language.cpp).</extracomment>
        <translation>不是 Ogg Opus 流。</translation>
    </message>
    <message>
        <source>Damaged header: the start of the file is broken.</source>
        <extracomment>Texts the toolkit-free code hands the window as ids with their arguments (frontend/portable_wording.h); the window words each (frontend/qt/window_language.cpp).</extracomment>
        <translation>文件头已损坏：文件开头已损坏。</translation>
    </message>
    <message>
        <source>Made in a newer version of the Opus format, which this program cannot read.</source>
        <extracomment>Texts the toolkit-free code hands the window as ids with their arguments (frontend/portable_wording.h); the window words each (frontend/qt/window_language.cpp).</extracomment>
        <translation>使用较新版本的 Opus 格式制作，本程序无法读取。</translation>
    </message>
    <message>
        <source>Uses a channel layout that this program cannot decode.</source>
        <extracomment>Texts the toolkit-free code hands the window as ids with their arguments (frontend/portable_wording.h); the window words each (frontend/qt/window_language.cpp).</extracomment>
        <translation>使用了本程序无法解码的声道布局。</translation>
    </message>
    <message>
        <source>Damaged audio data: decoding stopped at the damage.</source>
        <extracomment>Texts the toolkit-free code hands the window as ids with their arguments (frontend/portable_wording.h); the window words each (frontend/qt/window_language.cpp).</extracomment>
        <translation>音频数据已损坏：解码在损坏处停止。</translation>
    </message>
    <message>
        <source>The number of channels changes partway through the file.</source>
        <extracomment>Texts the toolkit-free code hands the window as ids with their arguments (frontend/portable_wording.h); the window words each (frontend/qt/window_language.cpp).</extracomment>
        <translation>文件中途声道数发生了变化。</translation>
    </message>
    <message>
        <source>The WAV file would overwrite the recording itself.</source>
        <extracomment>Texts the toolkit-free code hands the window as ids with their arguments (frontend/portable_wording.h); the window words each (frontend/qt/window_language.cpp).</extracomment>
        <translation>WAV 文件会覆盖录音文件本身。</translation>
    </message>
    <message>
        <source>Disk full: the WAV file could not be written.</source>
        <extracomment>Texts the toolkit-free code hands the window as ids with their arguments (frontend/portable_wording.h); the window words each (frontend/qt/window_language.cpp).</extracomment>
        <translation>磁盘已满：无法写入 WAV 文件。</translation>
    </message>
    <message>
        <source>The WAV file grew too large for its disk.</source>
        <extracomment>Texts the toolkit-free code hands the window as ids with their arguments (frontend/portable_wording.h); the window words each (frontend/qt/window_language.cpp).</extracomment>
        <translation>WAV 文件过大，超出了其磁盘的限制。</translation>
    </message>
    <message>
        <source>Permission denied: the WAV file may not be written in this folder.</source>
        <extracomment>Texts the toolkit-free code hands the window as ids with their arguments (frontend/portable_wording.h); the window words each (frontend/qt/window_language.cpp).</extracomment>
        <translation>权限被拒绝：无法在此文件夹中写入 WAV 文件。</translation>
    </message>
    <message>
        <source>The disk is read-only: the WAV file could not be written.</source>
        <extracomment>Texts the toolkit-free code hands the window as ids with their arguments (frontend/portable_wording.h); the window words each (frontend/qt/window_language.cpp).</extracomment>
        <translation>磁盘为只读：无法写入 WAV 文件。</translation>
    </message>
    <message>
        <source>A folder has the WAV file's name.</source>
        <extracomment>Texts the toolkit-free code hands the window as ids with their arguments (frontend/portable_wording.h); the window words each (frontend/qt/window_language.cpp).</extracomment>
        <translation>有一个文件夹与 WAV 文件同名。</translation>
    </message>
    <message>
        <source>The WAV file could not be written.</source>
        <extracomment>Texts the toolkit-free code hands the window as ids with their arguments (frontend/portable_wording.h); the window words each (frontend/qt/window_language.cpp).</extracomment>
        <translation>无法写入 WAV 文件。</translation>
    </message>
    <message>
        <source>The WAV file could not be written (%1).</source>
        <extracomment>Texts the toolkit-free code hands the window as ids with their arguments (frontend/portable_wording.h); the window words each (frontend/qt/window_language.cpp).</extracomment>
        <translation>无法写入 WAV 文件（%1）。</translation>
    </message>
    <message>
        <source>Out of memory.</source>
        <extracomment>Texts the toolkit-free code hands the window as ids with their arguments (frontend/portable_wording.h); the window words each (frontend/qt/window_language.cpp).</extracomment>
        <translation>内存不足。</translation>
    </message>
    <message>
        <source>The WAV file's name is a symbolic link: nothing was written through it.</source>
        <extracomment>Texts the toolkit-free code hands the window as ids with their arguments (frontend/portable_wording.h); the window words each (frontend/qt/window_language.cpp).</extracomment>
        <translation>WAV 文件的名称是一个符号链接：未通过它写入任何内容。</translation>
    </message>
    <message>
        <source>Something that is not a file (a pipe, a device) has the WAV file's name.</source>
        <extracomment>Texts the toolkit-free code hands the window as ids with their arguments (frontend/portable_wording.h); the window words each (frontend/qt/window_language.cpp).</extracomment>
        <translation>有一个不是文件的对象（管道、设备）与 WAV 文件同名。</translation>
    </message>
    <message>
        <source>Another program has the WAV file open.</source>
        <extracomment>Texts the toolkit-free code hands the window as ids with their arguments (frontend/portable_wording.h); the window words each (frontend/qt/window_language.cpp).</extracomment>
        <translation>另一个程序打开了该 WAV 文件。</translation>
    </message>
    <message>
        <source>The decoder stopped on this file: it may be damaged or crafted; nothing else was affected.</source>
        <extracomment>Texts the toolkit-free code hands the window as ids with their arguments (frontend/portable_wording.h); the window words each (frontend/qt/window_language.cpp).</extracomment>
        <translation>解码器在此文件上停止：该文件可能已损坏或被蓄意构造；其他内容均未受影响。</translation>
    </message>
    <message>
        <source>"%1" is neither a switch nor an existing file or folder.</source>
        <extracomment>Texts the toolkit-free code hands the window as ids with their arguments (frontend/portable_wording.h); the window words each (frontend/qt/window_language.cpp).</extracomment>
        <translation>“%1”既不是开关，也不是现有的文件或文件夹。</translation>
    </message>
    <message>
        <source>"%1" was not found.</source>
        <extracomment>Texts the toolkit-free code hands the window as ids with their arguments (frontend/portable_wording.h); the window words each (frontend/qt/window_language.cpp).</extracomment>
        <translation>未找到“%1”。</translation>
    </message>
</context>
</TS>
