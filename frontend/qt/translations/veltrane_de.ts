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
        <extracomment>Texts that the toolkit-free code words in English (frontend/conversion_batch.cpp); the window looks each one up by its pattern (frontend/portable_wording.cpp).</extracomment>
        <translation>Umwandlung abgeschlossen.</translation>
    </message>
    <message>
        <source>The file could not be converted.</source>
        <extracomment>Texts that the toolkit-free code words in English (frontend/conversion_batch.cpp); the window looks each one up by its pattern (frontend/portable_wording.cpp).</extracomment>
        <translation>Die Datei konnte nicht umgewandelt werden.</translation>
    </message>
    <message>
        <source>%1 of %2 files could not be converted.</source>
        <extracomment>Texts that the toolkit-free code words in English (frontend/conversion_batch.cpp); the window looks each one up by its pattern (frontend/portable_wording.cpp).</extracomment>
        <translation>%1 von %2 Dateien konnten nicht umgewandelt werden.</translation>
    </message>
    <message>
        <source>%1 (%2 of %3)</source>
        <extracomment>Texts that the toolkit-free code words in English (frontend/conversion_batch.cpp); the window looks each one up by its pattern (frontend/portable_wording.cpp).</extracomment>
        <translation>%1 (%2 von %3)</translation>
    </message>
    <message>
        <source>(the converter gave no message)</source>
        <extracomment>Texts that the toolkit-free code words in English (frontend/conversion_batch.cpp); the window looks each one up by its pattern (frontend/portable_wording.cpp).</extracomment>
        <translation>(der Konverter hat keine Meldung ausgegeben)</translation>
    </message>
    <message>
        <source>No Opus files were found.</source>
        <extracomment>Texts that the toolkit-free code words in English (frontend/conversion_batch.cpp); the window looks each one up by its pattern (frontend/portable_wording.cpp).</extracomment>
        <translation>Es wurden keine Opus-Dateien gefunden.</translation>
    </message>
    <message>
        <source>The file was not converted: not found.</source>
        <extracomment>Texts that the toolkit-free code words in English (frontend/conversion_batch.cpp); the window looks each one up by its pattern (frontend/portable_wording.cpp).</extracomment>
        <translation>Die Datei wurde nicht umgewandelt: nicht gefunden.</translation>
    </message>
    <message>
        <source>The file was not converted: not a regular file.</source>
        <extracomment>Texts that the toolkit-free code words in English (frontend/conversion_batch.cpp); the window looks each one up by its pattern (frontend/portable_wording.cpp).</extracomment>
        <translation>Die Datei wurde nicht umgewandelt: keine reguläre Datei.</translation>
    </message>
    <message>
        <source>The file was not converted: not an Opus recording.</source>
        <extracomment>Texts that the toolkit-free code words in English (frontend/conversion_batch.cpp); the window looks each one up by its pattern (frontend/portable_wording.cpp).</extracomment>
        <translation>Die Datei wurde nicht umgewandelt: keine Opus-Aufnahme.</translation>
    </message>
    <message>
        <source>The file was not converted: a link to a missing file.</source>
        <extracomment>Texts that the toolkit-free code words in English (frontend/conversion_batch.cpp); the window looks each one up by its pattern (frontend/portable_wording.cpp).</extracomment>
        <translation>Die Datei wurde nicht umgewandelt: ein Link auf eine fehlende Datei.</translation>
    </message>
    <message>
        <source>Converted, but the file had damage.</source>
        <extracomment>Texts that the toolkit-free code words in English (frontend/conversion_batch.cpp); the window looks each one up by its pattern (frontend/portable_wording.cpp).</extracomment>
        <translation>Umgewandelt, aber die Datei war beschädigt.</translation>
    </message>
    <message>
        <source>Converted, but %1 of %2 files had damage.</source>
        <extracomment>Texts that the toolkit-free code words in English (frontend/conversion_batch.cpp); the window looks each one up by its pattern (frontend/portable_wording.cpp).</extracomment>
        <translation>Umgewandelt, aber %1 von %2 Dateien waren beschädigt.</translation>
    </message>
    <message>
        <source>%1 of %2 files could not be converted, and %3 had damage.</source>
        <extracomment>Texts that the toolkit-free code words in English (frontend/conversion_batch.cpp); the window looks each one up by its pattern (frontend/portable_wording.cpp).</extracomment>
        <translation>%1 von %2 Dateien konnten nicht umgewandelt werden, und %3 waren beschädigt.</translation>
    </message>
    <message>
        <source>(%1 of %2)</source>
        <extracomment>Texts that the toolkit-free code words in English (frontend/conversion_batch.cpp); the window looks each one up by its pattern (frontend/portable_wording.cpp).</extracomment>
        <translation>(%1 von %2)</translation>
    </message>
    <message>
        <source>Converted with damage: what was missing is left out.</source>
        <extracomment>Texts that the toolkit-free code words in English (frontend/conversion_batch.cpp); the window looks each one up by its pattern (frontend/portable_wording.cpp).</extracomment>
        <translation>Mit Schäden umgewandelt: Fehlendes wurde ausgelassen.</translation>
    </message>
    <message>
        <source>Not found.</source>
        <extracomment>Texts that the toolkit-free code words in English (frontend/conversion_batch.cpp); the window looks each one up by its pattern (frontend/portable_wording.cpp).</extracomment>
        <translation>Nicht gefunden.</translation>
    </message>
    <message>
        <source>Not a regular file.</source>
        <extracomment>Texts that the toolkit-free code words in English (frontend/conversion_batch.cpp); the window looks each one up by its pattern (frontend/portable_wording.cpp).</extracomment>
        <translation>Keine reguläre Datei.</translation>
    </message>
    <message>
        <source>Not an Opus recording.</source>
        <extracomment>Texts that the toolkit-free code words in English (frontend/conversion_batch.cpp); the window looks each one up by its pattern (frontend/portable_wording.cpp).</extracomment>
        <translation>Keine Opus-Aufnahme.</translation>
    </message>
    <message>
        <source>A link to a missing file.</source>
        <extracomment>Texts that the toolkit-free code words in English (frontend/conversion_batch.cpp); the window looks each one up by its pattern (frontend/portable_wording.cpp).</extracomment>
        <translation>Ein Link auf eine fehlende Datei.</translation>
    </message>
    <message>
        <source>Not an Ogg Opus stream.</source>
        <extracomment>Texts that the toolkit-free code words in English (frontend/conversion_batch.cpp); the window looks each one up by its pattern (frontend/portable_wording.cpp).</extracomment>
        <translation>Kein Ogg-Opus-Datenstrom.</translation>
    </message>
    <message>
        <source>No such file: it was moved or deleted.</source>
        <extracomment>Texts that the toolkit-free code words in English (frontend/conversion_batch.cpp); the window looks each one up by its pattern (frontend/portable_wording.cpp).</extracomment>
        <translation>Datei nicht vorhanden: Sie wurde verschoben oder gelöscht.</translation>
    </message>
    <message>
        <source>Damaged header: the start of the file is broken.</source>
        <extracomment>Texts that the toolkit-free code words in English (frontend/conversion_batch.cpp); the window looks each one up by its pattern (frontend/portable_wording.cpp).</extracomment>
        <translation>Beschädigter Header: Der Anfang der Datei ist defekt.</translation>
    </message>
    <message>
        <source>Disk full: the WAV file could not be written.</source>
        <extracomment>Texts that the toolkit-free code words in English (frontend/conversion_batch.cpp); the window looks each one up by its pattern (frontend/portable_wording.cpp).</extracomment>
        <translation>Datenträger voll: Die WAV-Datei konnte nicht geschrieben werden.</translation>
    </message>
    <message>
        <source>Permission denied: the file may not be read.</source>
        <extracomment>Texts that the toolkit-free code words in English (frontend/conversion_batch.cpp); the window looks each one up by its pattern (frontend/portable_wording.cpp).</extracomment>
        <translation>Zugriff verweigert: Die Datei darf nicht gelesen werden.</translation>
    </message>
    <message>
        <source>It is a folder, not a file.</source>
        <extracomment>Texts that the toolkit-free code words in English (frontend/conversion_batch.cpp); the window looks each one up by its pattern (frontend/portable_wording.cpp).</extracomment>
        <translation>Es ist ein Ordner, keine Datei.</translation>
    </message>
    <message>
        <source>The file could not be read (%1).</source>
        <extracomment>Texts that the toolkit-free code words in English (frontend/conversion_batch.cpp); the window looks each one up by its pattern (frontend/portable_wording.cpp).</extracomment>
        <translation>Die Datei konnte nicht gelesen werden (%1).</translation>
    </message>
    <message>
        <source>The WAV file grew too large for its disk.</source>
        <extracomment>Texts that the toolkit-free code words in English (frontend/conversion_batch.cpp); the window looks each one up by its pattern (frontend/portable_wording.cpp).</extracomment>
        <translation>Die WAV-Datei wurde zu groß für ihren Datenträger.</translation>
    </message>
    <message>
        <source>Permission denied: the WAV file may not be written in this folder.</source>
        <extracomment>Texts that the toolkit-free code words in English (frontend/conversion_batch.cpp); the window looks each one up by its pattern (frontend/portable_wording.cpp).</extracomment>
        <translation>Zugriff verweigert: Die WAV-Datei darf in diesen Ordner nicht geschrieben werden.</translation>
    </message>
    <message>
        <source>The disk is read-only: the WAV file could not be written.</source>
        <extracomment>Texts that the toolkit-free code words in English (frontend/conversion_batch.cpp); the window looks each one up by its pattern (frontend/portable_wording.cpp).</extracomment>
        <translation>Der Datenträger ist schreibgeschützt: Die WAV-Datei konnte nicht geschrieben werden.</translation>
    </message>
    <message>
        <source>A folder has the WAV file&apos;s name.</source>
        <extracomment>Texts that the toolkit-free code words in English (frontend/conversion_batch.cpp); the window looks each one up by its pattern (frontend/portable_wording.cpp).</extracomment>
        <translation>Ein Ordner trägt den Namen der WAV-Datei.</translation>
    </message>
    <message>
        <source>The WAV file could not be written (%1).</source>
        <extracomment>Texts that the toolkit-free code words in English (frontend/conversion_batch.cpp); the window looks each one up by its pattern (frontend/portable_wording.cpp).</extracomment>
        <translation>Die WAV-Datei konnte nicht geschrieben werden (%1).</translation>
    </message>
    <message>
        <source>Made in a newer version of the Opus format, which this program cannot read.</source>
        <extracomment>Texts that the toolkit-free code words in English (frontend/conversion_batch.cpp); the window looks each one up by its pattern (frontend/portable_wording.cpp).</extracomment>
        <translation>In einer neueren Version des Opus-Formats erstellt, die dieses Programm nicht lesen kann.</translation>
    </message>
    <message>
        <source>Uses a channel layout that this program cannot decode.</source>
        <extracomment>Texts that the toolkit-free code words in English (frontend/conversion_batch.cpp); the window looks each one up by its pattern (frontend/portable_wording.cpp).</extracomment>
        <translation>Verwendet eine Kanalanordnung, die dieses Programm nicht dekodieren kann.</translation>
    </message>
    <message>
        <source>Damaged audio data: decoding stopped at the damage.</source>
        <extracomment>Texts that the toolkit-free code words in English (frontend/conversion_batch.cpp); the window looks each one up by its pattern (frontend/portable_wording.cpp).</extracomment>
        <translation>Beschädigte Audiodaten: Die Dekodierung endete an der beschädigten Stelle.</translation>
    </message>
    <message>
        <source>The number of channels changes partway through the file.</source>
        <extracomment>Texts that the toolkit-free code words in English (frontend/conversion_batch.cpp); the window looks each one up by its pattern (frontend/portable_wording.cpp).</extracomment>
        <translation>Die Anzahl der Kanäle ändert sich mitten in der Datei.</translation>
    </message>
    <message>
        <source>The WAV file would overwrite the recording itself.</source>
        <extracomment>Texts that the toolkit-free code words in English (frontend/conversion_batch.cpp); the window looks each one up by its pattern (frontend/portable_wording.cpp).</extracomment>
        <translation>Die WAV-Datei würde die Aufnahme selbst überschreiben.</translation>
    </message>
    <message>
        <source>The file could not be read.</source>
        <extracomment>Texts that the toolkit-free code words in English (frontend/conversion_batch.cpp); the window looks each one up by its pattern (frontend/portable_wording.cpp).</extracomment>
        <translation>Die Datei konnte nicht gelesen werden.</translation>
    </message>
    <message>
        <source>The WAV file could not be written.</source>
        <extracomment>Texts that the toolkit-free code words in English (frontend/conversion_batch.cpp); the window looks each one up by its pattern (frontend/portable_wording.cpp).</extracomment>
        <translation>Die WAV-Datei konnte nicht geschrieben werden.</translation>
    </message>
    <message>
        <source>Out of memory.</source>
        <extracomment>Texts that the toolkit-free code words in English (frontend/conversion_batch.cpp); the window looks each one up by its pattern (frontend/portable_wording.cpp).</extracomment>
        <translation>Nicht genügend Arbeitsspeicher.</translation>
    </message>
</context>
</TS>
