<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de" sourcelanguage="en">
<context>
    <name>CVeltraneDlg</name>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>&amp;Details...</source>
        <translation>&amp;Details...</translation>
    </message>
    <message>
        <source>Drag and Drop Opus files here.</source>
        <translation>Opus-Dateien hierher ziehen und ablegen.</translation>
    </message>
    <message>
        <source>&amp;About Veltrane...</source>
        <translation>&amp;Info über Veltrane...</translation>
    </message>
    <message>
        <source>Converts Ogg Opus files to WAV files</source>
        <translation>Wandelt Ogg-Opus-Dateien in WAV-Dateien um</translation>
    </message>
    <message>
        <source>Drop area</source>
        <translation>Ablagebereich</translation>
    </message>
    <message>
        <source>Conversion progress</source>
        <translation>Fortschritt der Umwandlung</translation>
    </message>
    <message>
        <source>Seconds of the current file converted</source>
        <translation>Umgewandelte Sekunden der aktuellen Datei</translation>
    </message>
    <message>
        <source>Status</source>
        <translation>Status</translation>
    </message>
    <message>
        <source>Close the window</source>
        <translation>Fenster schließen</translation>
    </message>
    <message>
        <source>Stop converting and close the window</source>
        <translation>Umwandlung abbrechen und Fenster schließen</translation>
    </message>
    <message>
        <source>Show which files could not be converted, and why</source>
        <translation>Zeigen, welche Dateien nicht umgewandelt werden konnten, und warum</translation>
    </message>
</context>
<context>
    <name>CAboutDlg</name>
    <message>
        <source>About Veltrane</source>
        <translation>Info über Veltrane</translation>
    </message>
    <message>
        <source>Veltrane, Version %1</source>
        <translation>Veltrane, Version %1</translation>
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
        <translation>Nicht umgewandelte Dateien</translation>
    </message>
    <message>
        <source>Files not converted and the reasons</source>
        <translation>Nicht umgewandelte Dateien und die Gründe</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Schließen</translation>
    </message>
    <message>
        <source>Files Converted with Damage</source>
        <translation>Mit Schäden umgewandelte Dateien</translation>
    </message>
    <message>
        <source>Files converted with damage and what was said</source>
        <translation>Mit Schäden umgewandelte Dateien und was dazu gemeldet wurde</translation>
    </message>
</context>
<context>
    <name>CVeltraneApp</name>
    <message>
        <source>%1: cannot connect to the D-Bus session bus, which it needs for its automation service.  Start it from a desktop session, which provides the bus, or give it a bus of its own: dbus-run-session -- %1</source>
        <translation>%1: Keine Verbindung zum D-Bus-Sitzungsbus, den das Programm für seinen Automatisierungsdienst braucht.  Starten Sie es aus einer Desktop-Sitzung, die den Bus bereitstellt, oder geben Sie ihm einen eigenen Bus: dbus-run-session -- %1</translation>
    </message>
</context>
<context>
    <name>DesktopNotification</name>
    <message>
        <source>Show</source>
        <translation>Anzeigen</translation>
    </message>
</context>
<context>
    <name>PortableText</name>
    <message>
        <source>Conversion Complete.</source>
        <extracomment>Texts the toolkit-free code hands the window as ids with their arguments (frontend/portable_wording.h); the window words each (frontend/qt/window_language.cpp).</extracomment>
        <translation>Umwandlung abgeschlossen.</translation>
    </message>
    <message>
        <source>No Opus files were found.</source>
        <extracomment>Texts the toolkit-free code hands the window as ids with their arguments (frontend/portable_wording.h); the window words each (frontend/qt/window_language.cpp).</extracomment>
        <translation>Es wurden keine Opus-Dateien gefunden.</translation>
    </message>
    <message>
        <source>The file could not be converted.</source>
        <extracomment>Texts the toolkit-free code hands the window as ids with their arguments (frontend/portable_wording.h); the window words each (frontend/qt/window_language.cpp).</extracomment>
        <translation>Die Datei konnte nicht umgewandelt werden.</translation>
    </message>
    <message>
        <source>The file was not converted: not found.</source>
        <extracomment>Texts the toolkit-free code hands the window as ids with their arguments (frontend/portable_wording.h); the window words each (frontend/qt/window_language.cpp).</extracomment>
        <translation>Die Datei wurde nicht umgewandelt: nicht gefunden.</translation>
    </message>
    <message>
        <source>The file was not converted: a link to a missing file.</source>
        <extracomment>Texts the toolkit-free code hands the window as ids with their arguments (frontend/portable_wording.h); the window words each (frontend/qt/window_language.cpp).</extracomment>
        <translation>Die Datei wurde nicht umgewandelt: ein Link auf eine fehlende Datei.</translation>
    </message>
    <message>
        <source>The file was not converted: not a regular file.</source>
        <extracomment>Texts the toolkit-free code hands the window as ids with their arguments (frontend/portable_wording.h); the window words each (frontend/qt/window_language.cpp).</extracomment>
        <translation>Die Datei wurde nicht umgewandelt: keine reguläre Datei.</translation>
    </message>
    <message>
        <source>The file was not converted: not an Opus recording.</source>
        <extracomment>Texts the toolkit-free code hands the window as ids with their arguments (frontend/portable_wording.h); the window words each (frontend/qt/window_language.cpp).</extracomment>
        <translation>Die Datei wurde nicht umgewandelt: keine Opus-Aufnahme.</translation>
    </message>
    <message>
        <source>The file was not converted: an Opus recording not named .opus.</source>
        <extracomment>Texts the toolkit-free code hands the window as ids with their arguments (frontend/portable_wording.h); the window words each (frontend/qt/window_language.cpp).</extracomment>
        <translation>Die Datei wurde nicht umgewandelt: eine Opus-Aufnahme ohne die Endung .opus.</translation>
    </message>
    <message>
        <source>The file was not converted: name too long.</source>
        <extracomment>Texts the toolkit-free code hands the window as ids with their arguments (frontend/portable_wording.h); the window words each (frontend/qt/window_language.cpp).</extracomment>
        <translation>Die Datei wurde nicht umgewandelt: Name zu lang.</translation>
    </message>
    <message>
        <source>Converted, but the file had damage.</source>
        <extracomment>Texts the toolkit-free code hands the window as ids with their arguments (frontend/portable_wording.h); the window words each (frontend/qt/window_language.cpp).</extracomment>
        <translation>Umgewandelt, aber die Datei war beschädigt.</translation>
    </message>
    <message numerus="yes">
        <source>Converted, but %n of %1 files had damage.</source>
        <extracomment>Texts the toolkit-free code hands the window as ids with their arguments (frontend/portable_wording.h); the window words each (frontend/qt/window_language.cpp).</extracomment>
        <translation>
            <numerusform>Umgewandelt, aber %n von %1 Dateien war beschädigt.</numerusform>
            <numerusform>Umgewandelt, aber %n von %1 Dateien waren beschädigt.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n of %1 files could not be converted.</source>
        <extracomment>Texts the toolkit-free code hands the window as ids with their arguments (frontend/portable_wording.h); the window words each (frontend/qt/window_language.cpp).</extracomment>
        <translation>
            <numerusform>%n von %1 Dateien konnte nicht umgewandelt werden.</numerusform>
            <numerusform>%n von %1 Dateien konnten nicht umgewandelt werden.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n of %1 files could not be converted, and %2</source>
        <extracomment>Texts the toolkit-free code hands the window as ids with their arguments (frontend/portable_wording.h); the window words each (frontend/qt/window_language.cpp).</extracomment>
        <translation>
            <numerusform>%n von %1 Dateien konnte nicht umgewandelt werden, und %2</numerusform>
            <numerusform>%n von %1 Dateien konnten nicht umgewandelt werden, und %2</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n had damage.</source>
        <extracomment>Texts the toolkit-free code hands the window as ids with their arguments (frontend/portable_wording.h); the window words each (frontend/qt/window_language.cpp).</extracomment>
        <translation>
            <numerusform>%n war beschädigt.</numerusform>
            <numerusform>%n waren beschädigt.</numerusform>
        </translation>
    </message>
    <message>
        <source>(%1 of %2)</source>
        <extracomment>Texts the toolkit-free code hands the window as ids with their arguments (frontend/portable_wording.h); the window words each (frontend/qt/window_language.cpp).</extracomment>
        <translation>(%1 von %2)</translation>
    </message>
    <message>
        <source>(the converter gave no message)</source>
        <extracomment>Texts the toolkit-free code hands the window as ids with their arguments (frontend/portable_wording.h); the window words each (frontend/qt/window_language.cpp).</extracomment>
        <translation>(der Konverter hat keine Meldung ausgegeben)</translation>
    </message>
    <message>
        <source>Converted with damage: what was missing is left out.</source>
        <extracomment>Texts the toolkit-free code hands the window as ids with their arguments (frontend/portable_wording.h); the window words each (frontend/qt/window_language.cpp).</extracomment>
        <translation>Mit Schäden umgewandelt: Fehlendes wurde ausgelassen.</translation>
    </message>
    <message>
        <source>The WAV file that was already there was kept as it was.</source>
        <extracomment>Texts the toolkit-free code hands the window as ids with their arguments (frontend/portable_wording.h); the window words each (frontend/qt/window_language.cpp).</extracomment>
        <translation>Die bereits vorhandene WAV-Datei wurde unverändert beibehalten.</translation>
    </message>
    <message numerus="yes">
        <source>[lines left out here: %n]</source>
        <extracomment>Texts the toolkit-free code hands the window as ids with their arguments (frontend/portable_wording.h); the window words each (frontend/qt/window_language.cpp).</extracomment>
        <translation>
            <numerusform>[hier %n Zeile ausgelassen]</numerusform>
            <numerusform>[hier %n Zeilen ausgelassen]</numerusform>
        </translation>
    </message>
    <message>
        <source>Not found.</source>
        <extracomment>Texts the toolkit-free code hands the window as ids with their arguments (frontend/portable_wording.h); the window words each (frontend/qt/window_language.cpp).</extracomment>
        <translation>Nicht gefunden.</translation>
    </message>
    <message>
        <source>A link to a missing file.</source>
        <extracomment>Texts the toolkit-free code hands the window as ids with their arguments (frontend/portable_wording.h); the window words each (frontend/qt/window_language.cpp).</extracomment>
        <translation>Ein Link auf eine fehlende Datei.</translation>
    </message>
    <message>
        <source>Not a regular file.</source>
        <extracomment>Texts the toolkit-free code hands the window as ids with their arguments (frontend/portable_wording.h); the window words each (frontend/qt/window_language.cpp).</extracomment>
        <translation>Keine reguläre Datei.</translation>
    </message>
    <message>
        <source>Not an Opus recording.</source>
        <extracomment>Texts the toolkit-free code hands the window as ids with their arguments (frontend/portable_wording.h); the window words each (frontend/qt/window_language.cpp).</extracomment>
        <translation>Keine Opus-Aufnahme.</translation>
    </message>
    <message>
        <source>An Opus recording not named .opus.</source>
        <extracomment>Texts the toolkit-free code hands the window as ids with their arguments (frontend/portable_wording.h); the window words each (frontend/qt/window_language.cpp).</extracomment>
        <translation>Eine Opus-Aufnahme ohne die Endung .opus.</translation>
    </message>
    <message>
        <source>Name too long.</source>
        <extracomment>Texts the toolkit-free code hands the window as ids with their arguments (frontend/portable_wording.h); the window words each (frontend/qt/window_language.cpp).</extracomment>
        <translation>Name zu lang.</translation>
    </message>
    <message>
        <source>No such file: it was moved or deleted.</source>
        <extracomment>Texts the toolkit-free code hands the window as ids with their arguments (frontend/portable_wording.h); the window words each (frontend/qt/window_language.cpp).</extracomment>
        <translation>Datei nicht vorhanden: Sie wurde verschoben oder gelöscht.</translation>
    </message>
    <message>
        <source>Permission denied: the file may not be read.</source>
        <extracomment>Texts the toolkit-free code hands the window as ids with their arguments (frontend/portable_wording.h); the window words each (frontend/qt/window_language.cpp).</extracomment>
        <translation>Zugriff verweigert: Die Datei darf nicht gelesen werden.</translation>
    </message>
    <message>
        <source>It is a folder, not a file.</source>
        <extracomment>Texts the toolkit-free code hands the window as ids with their arguments (frontend/portable_wording.h); the window words each (frontend/qt/window_language.cpp).</extracomment>
        <translation>Es ist ein Ordner, keine Datei.</translation>
    </message>
    <message>
        <source>The file could not be read.</source>
        <extracomment>Texts the toolkit-free code hands the window as ids with their arguments (frontend/portable_wording.h); the window words each (frontend/qt/window_language.cpp).</extracomment>
        <translation>Die Datei konnte nicht gelesen werden.</translation>
    </message>
    <message>
        <source>The file could not be read (%1).</source>
        <extracomment>Texts the toolkit-free code hands the window as ids with their arguments (frontend/portable_wording.h); the window words each (frontend/qt/window_language.cpp).</extracomment>
        <translation>Die Datei konnte nicht gelesen werden (%1).</translation>
    </message>
    <message>
        <source>Not an Ogg Opus stream.</source>
        <extracomment>Texts the toolkit-free code hands the window as ids with their arguments (frontend/portable_wording.h); the window words each (frontend/qt/window_language.cpp).</extracomment>
        <translation>Kein Ogg-Opus-Datenstrom.</translation>
    </message>
    <message>
        <source>Damaged header: the start of the file is broken.</source>
        <extracomment>Texts the toolkit-free code hands the window as ids with their arguments (frontend/portable_wording.h); the window words each (frontend/qt/window_language.cpp).</extracomment>
        <translation>Beschädigter Header: Der Anfang der Datei ist defekt.</translation>
    </message>
    <message>
        <source>Made in a newer version of the Opus format, which this program cannot read.</source>
        <extracomment>Texts the toolkit-free code hands the window as ids with their arguments (frontend/portable_wording.h); the window words each (frontend/qt/window_language.cpp).</extracomment>
        <translation>In einer neueren Version des Opus-Formats erstellt, die dieses Programm nicht lesen kann.</translation>
    </message>
    <message>
        <source>Uses a channel layout that this program cannot decode.</source>
        <extracomment>Texts the toolkit-free code hands the window as ids with their arguments (frontend/portable_wording.h); the window words each (frontend/qt/window_language.cpp).</extracomment>
        <translation>Verwendet eine Kanalanordnung, die dieses Programm nicht dekodieren kann.</translation>
    </message>
    <message>
        <source>Damaged audio data: decoding stopped at the damage.</source>
        <extracomment>Texts the toolkit-free code hands the window as ids with their arguments (frontend/portable_wording.h); the window words each (frontend/qt/window_language.cpp).</extracomment>
        <translation>Beschädigte Audiodaten: Die Dekodierung endete an der beschädigten Stelle.</translation>
    </message>
    <message>
        <source>The number of channels changes partway through the file.</source>
        <extracomment>Texts the toolkit-free code hands the window as ids with their arguments (frontend/portable_wording.h); the window words each (frontend/qt/window_language.cpp).</extracomment>
        <translation>Die Anzahl der Kanäle ändert sich mitten in der Datei.</translation>
    </message>
    <message>
        <source>The WAV file would overwrite the recording itself.</source>
        <extracomment>Texts the toolkit-free code hands the window as ids with their arguments (frontend/portable_wording.h); the window words each (frontend/qt/window_language.cpp).</extracomment>
        <translation>Die WAV-Datei würde die Aufnahme selbst überschreiben.</translation>
    </message>
    <message>
        <source>Disk full: the WAV file could not be written.</source>
        <extracomment>Texts the toolkit-free code hands the window as ids with their arguments (frontend/portable_wording.h); the window words each (frontend/qt/window_language.cpp).</extracomment>
        <translation>Datenträger voll: Die WAV-Datei konnte nicht geschrieben werden.</translation>
    </message>
    <message>
        <source>The WAV file grew too large for its disk.</source>
        <extracomment>Texts the toolkit-free code hands the window as ids with their arguments (frontend/portable_wording.h); the window words each (frontend/qt/window_language.cpp).</extracomment>
        <translation>Die WAV-Datei wurde zu groß für ihren Datenträger.</translation>
    </message>
    <message>
        <source>Permission denied: the WAV file may not be written in this folder.</source>
        <extracomment>Texts the toolkit-free code hands the window as ids with their arguments (frontend/portable_wording.h); the window words each (frontend/qt/window_language.cpp).</extracomment>
        <translation>Zugriff verweigert: Die WAV-Datei darf in diesen Ordner nicht geschrieben werden.</translation>
    </message>
    <message>
        <source>The disk is read-only: the WAV file could not be written.</source>
        <extracomment>Texts the toolkit-free code hands the window as ids with their arguments (frontend/portable_wording.h); the window words each (frontend/qt/window_language.cpp).</extracomment>
        <translation>Der Datenträger ist schreibgeschützt: Die WAV-Datei konnte nicht geschrieben werden.</translation>
    </message>
    <message>
        <source>A folder has the WAV file's name.</source>
        <extracomment>Texts the toolkit-free code hands the window as ids with their arguments (frontend/portable_wording.h); the window words each (frontend/qt/window_language.cpp).</extracomment>
        <translation>Ein Ordner trägt den Namen der WAV-Datei.</translation>
    </message>
    <message>
        <source>The WAV file could not be written.</source>
        <extracomment>Texts the toolkit-free code hands the window as ids with their arguments (frontend/portable_wording.h); the window words each (frontend/qt/window_language.cpp).</extracomment>
        <translation>Die WAV-Datei konnte nicht geschrieben werden.</translation>
    </message>
    <message>
        <source>The WAV file could not be written (%1).</source>
        <extracomment>Texts the toolkit-free code hands the window as ids with their arguments (frontend/portable_wording.h); the window words each (frontend/qt/window_language.cpp).</extracomment>
        <translation>Die WAV-Datei konnte nicht geschrieben werden (%1).</translation>
    </message>
    <message>
        <source>Out of memory.</source>
        <extracomment>Texts the toolkit-free code hands the window as ids with their arguments (frontend/portable_wording.h); the window words each (frontend/qt/window_language.cpp).</extracomment>
        <translation>Nicht genügend Arbeitsspeicher.</translation>
    </message>
    <message>
        <source>The WAV file's name is a symbolic link: nothing was written through it.</source>
        <extracomment>Texts the toolkit-free code hands the window as ids with their arguments (frontend/portable_wording.h); the window words each (frontend/qt/window_language.cpp).</extracomment>
        <translation>Der Name der WAV-Datei ist ein symbolischer Link: Über ihn wurde nichts geschrieben.</translation>
    </message>
    <message>
        <source>Something that is not a file (a pipe, a device) has the WAV file's name.</source>
        <extracomment>Texts the toolkit-free code hands the window as ids with their arguments (frontend/portable_wording.h); the window words each (frontend/qt/window_language.cpp).</extracomment>
        <translation>Etwas, das keine Datei ist (eine Pipe, ein Gerät), trägt den Namen der WAV-Datei.</translation>
    </message>
    <message>
        <source>Another program has the WAV file open.</source>
        <extracomment>Texts the toolkit-free code hands the window as ids with their arguments (frontend/portable_wording.h); the window words each (frontend/qt/window_language.cpp).</extracomment>
        <translation>Ein anderes Programm hat die WAV-Datei geöffnet.</translation>
    </message>
    <message>
        <source>The decoder stopped on this file: it may be damaged or crafted; nothing else was affected.</source>
        <extracomment>Texts the toolkit-free code hands the window as ids with their arguments (frontend/portable_wording.h); the window words each (frontend/qt/window_language.cpp).</extracomment>
        <translation>Der Decoder wurde bei dieser Datei beendet: Sie ist vielleicht beschädigt oder manipuliert; sonst war nichts betroffen.</translation>
    </message>
    <message>
        <source>"%1" is neither a switch nor an existing file or folder.</source>
        <extracomment>Texts the toolkit-free code hands the window as ids with their arguments (frontend/portable_wording.h); the window words each (frontend/qt/window_language.cpp).</extracomment>
        <translation>„%1“ ist weder ein Schalter noch eine vorhandene Datei oder ein vorhandener Ordner.</translation>
    </message>
    <message>
        <source>"%1" was not found.</source>
        <extracomment>Texts the toolkit-free code hands the window as ids with their arguments (frontend/portable_wording.h); the window words each (frontend/qt/window_language.cpp).</extracomment>
        <translation>„%1“ wurde nicht gefunden.</translation>
    </message>
</context>
</TS>
