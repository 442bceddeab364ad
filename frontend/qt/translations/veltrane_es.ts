<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="es" sourcelanguage="en">
<context>
    <name>CVeltraneDlg</name>
    <message>
        <source>OK</source>
        <translation>Aceptar</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancelar</translation>
    </message>
    <message>
        <source>&amp;Details...</source>
        <translation>&amp;Detalles...</translation>
    </message>
    <message>
        <source>Drag and Drop Opus files here.</source>
        <translation>Arrastre y suelte aquí los archivos Opus.</translation>
    </message>
    <message>
        <source>&amp;About Veltrane...</source>
        <translation>&amp;Acerca de Veltrane...</translation>
    </message>
    <message>
        <source>Converts Ogg Opus files to WAV files</source>
        <translation>Convierte archivos Ogg Opus en archivos WAV</translation>
    </message>
    <message>
        <source>Drop area</source>
        <translation>Área para soltar</translation>
    </message>
    <message>
        <source>Conversion progress</source>
        <translation>Progreso de la conversión</translation>
    </message>
    <message>
        <source>Seconds of the current file converted</source>
        <translation>Segundos convertidos del archivo actual</translation>
    </message>
    <message>
        <source>Status</source>
        <translation>Estado</translation>
    </message>
    <message>
        <source>Close the window</source>
        <translation>Cerrar la ventana</translation>
    </message>
    <message>
        <source>Stop converting and close the window</source>
        <translation>Detener la conversión y cerrar la ventana</translation>
    </message>
    <message>
        <source>Show which files could not be converted, and why</source>
        <translation>Mostrar qué archivos no se pudieron convertir y por qué</translation>
    </message>
</context>
<context>
    <name>CAboutDlg</name>
    <message>
        <source>About Veltrane</source>
        <translation>Acerca de Veltrane</translation>
    </message>
    <message>
        <source>Veltrane, Version %1</source>
        <translation>Veltrane, versión %1</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>Aceptar</translation>
    </message>
</context>
<context>
    <name>CFailureDetailsDlg</name>
    <message>
        <source>Files Not Converted</source>
        <translation>Archivos no convertidos</translation>
    </message>
    <message>
        <source>Files not converted and the reasons</source>
        <translation>Archivos no convertidos y los motivos</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Cerrar</translation>
    </message>
    <message>
        <source>Files Converted with Damage</source>
        <translation>Archivos convertidos con daños</translation>
    </message>
    <message>
        <source>Files converted with damage and what was said</source>
        <translation>Archivos convertidos con daños y lo que se informó</translation>
    </message>
</context>
<context>
    <name>CVeltraneApp</name>
    <message>
        <source>%1: cannot connect to the D-Bus session bus, which it needs for its automation service.  Start it from a desktop session, which provides the bus, or give it a bus of its own: dbus-run-session -- %1</source>
        <translation>%1: no se puede conectar al bus de sesión de D-Bus, que necesita para su servicio de automatización.  Inícielo desde una sesión de escritorio, que proporciona el bus, o dele un bus propio: dbus-run-session -- %1</translation>
    </message>
</context>
<context>
    <name>DesktopNotification</name>
    <message>
        <source>Show</source>
        <translation>Mostrar</translation>
    </message>
</context>
<context>
    <name>PortableText</name>
    <message>
        <source>Conversion Complete.</source>
        <extracomment>Texts the toolkit-free code hands the window as ids with their arguments (frontend/portable_wording.h); the window words each (frontend/qt/window_language.cpp).</extracomment>
        <translation>Conversión completada.</translation>
    </message>
    <message>
        <source>No Opus files were found.</source>
        <extracomment>Texts the toolkit-free code hands the window as ids with their arguments (frontend/portable_wording.h); the window words each (frontend/qt/window_language.cpp).</extracomment>
        <translation>No se encontró ningún archivo Opus.</translation>
    </message>
    <message>
        <source>The file could not be converted.</source>
        <extracomment>Texts the toolkit-free code hands the window as ids with their arguments (frontend/portable_wording.h); the window words each (frontend/qt/window_language.cpp).</extracomment>
        <translation>No se pudo convertir el archivo.</translation>
    </message>
    <message>
        <source>The file was not converted: not found.</source>
        <extracomment>Texts the toolkit-free code hands the window as ids with their arguments (frontend/portable_wording.h); the window words each (frontend/qt/window_language.cpp).</extracomment>
        <translation>El archivo no se convirtió: no se encontró.</translation>
    </message>
    <message>
        <source>The file was not converted: a link to a missing file.</source>
        <extracomment>Texts the toolkit-free code hands the window as ids with their arguments (frontend/portable_wording.h); the window words each (frontend/qt/window_language.cpp).</extracomment>
        <translation>El archivo no se convirtió: es un enlace a un archivo que falta.</translation>
    </message>
    <message>
        <source>The file was not converted: not a regular file.</source>
        <extracomment>Texts the toolkit-free code hands the window as ids with their arguments (frontend/portable_wording.h); the window words each (frontend/qt/window_language.cpp).</extracomment>
        <translation>El archivo no se convirtió: no es un archivo normal.</translation>
    </message>
    <message>
        <source>The file was not converted: not an Opus recording.</source>
        <extracomment>Texts the toolkit-free code hands the window as ids with their arguments (frontend/portable_wording.h); the window words each (frontend/qt/window_language.cpp).</extracomment>
        <translation>El archivo no se convirtió: no es una grabación Opus.</translation>
    </message>
    <message>
        <source>The file was not converted: an Opus recording not named .opus.</source>
        <extracomment>Texts the toolkit-free code hands the window as ids with their arguments (frontend/portable_wording.h); the window words each (frontend/qt/window_language.cpp).</extracomment>
        <translation>El archivo no se convirtió: es una grabación Opus cuyo nombre no termina en .opus.</translation>
    </message>
    <message>
        <source>The file was not converted: name too long.</source>
        <extracomment>Texts the toolkit-free code hands the window as ids with their arguments (frontend/portable_wording.h); the window words each (frontend/qt/window_language.cpp).</extracomment>
        <translation>El archivo no se convirtió: el nombre es demasiado largo.</translation>
    </message>
    <message>
        <source>Converted, but the file had damage.</source>
        <extracomment>Texts the toolkit-free code hands the window as ids with their arguments (frontend/portable_wording.h); the window words each (frontend/qt/window_language.cpp).</extracomment>
        <translation>Convertido, pero el archivo tenía daños.</translation>
    </message>
    <message numerus="yes">
        <source>Converted, but %n of %1 files had damage.</source>
        <extracomment>Texts the toolkit-free code hands the window as ids with their arguments (frontend/portable_wording.h); the window words each (frontend/qt/window_language.cpp).</extracomment>
        <translation>
            <numerusform>Convertido, pero %n de %1 archivos tenía daños.</numerusform>
            <numerusform>Convertido, pero %n de %1 archivos tenían daños.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n of %1 files could not be converted.</source>
        <extracomment>Texts the toolkit-free code hands the window as ids with their arguments (frontend/portable_wording.h); the window words each (frontend/qt/window_language.cpp).</extracomment>
        <translation>
            <numerusform>No se pudo convertir %n de %1 archivos.</numerusform>
            <numerusform>No se pudieron convertir %n de %1 archivos.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n of %1 files could not be converted, and %2</source>
        <extracomment>Texts the toolkit-free code hands the window as ids with their arguments (frontend/portable_wording.h); the window words each (frontend/qt/window_language.cpp).</extracomment>
        <translation>
            <numerusform>No se pudo convertir %n de %1 archivos, y %2</numerusform>
            <numerusform>No se pudieron convertir %n de %1 archivos, y %2</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n had damage.</source>
        <extracomment>Texts the toolkit-free code hands the window as ids with their arguments (frontend/portable_wording.h); the window words each (frontend/qt/window_language.cpp).</extracomment>
        <translation>
            <numerusform>%n tenía daños.</numerusform>
            <numerusform>%n tenían daños.</numerusform>
        </translation>
    </message>
    <message>
        <source>(%1 of %2)</source>
        <extracomment>Texts the toolkit-free code hands the window as ids with their arguments (frontend/portable_wording.h); the window words each (frontend/qt/window_language.cpp).</extracomment>
        <translation>(%1 de %2)</translation>
    </message>
    <message>
        <source>(the converter gave no message)</source>
        <extracomment>Texts the toolkit-free code hands the window as ids with their arguments (frontend/portable_wording.h); the window words each (frontend/qt/window_language.cpp).</extracomment>
        <translation>(el conversor no dio ningún mensaje)</translation>
    </message>
    <message>
        <source>Converted with damage: what was missing is left out.</source>
        <extracomment>Texts the toolkit-free code hands the window as ids with their arguments (frontend/portable_wording.h); the window words each (frontend/qt/window_language.cpp).</extracomment>
        <translation>Convertido con daños: lo que faltaba se ha omitido.</translation>
    </message>
    <message>
        <source>The WAV file that was already there was kept as it was.</source>
        <extracomment>Texts the toolkit-free code hands the window as ids with their arguments (frontend/portable_wording.h); the window words each (frontend/qt/window_language.cpp).</extracomment>
        <translation>El archivo WAV que ya existía se conservó tal como estaba.</translation>
    </message>
    <message numerus="yes">
        <source>[lines left out here: %n]</source>
        <extracomment>Texts the toolkit-free code hands the window as ids with their arguments (frontend/portable_wording.h); the window words each (frontend/qt/window_language.cpp).</extracomment>
        <translation>
            <numerusform>[%n línea omitida aquí]</numerusform>
            <numerusform>[%n líneas omitidas aquí]</numerusform>
        </translation>
    </message>
    <message>
        <source>Not found.</source>
        <extracomment>Texts the toolkit-free code hands the window as ids with their arguments (frontend/portable_wording.h); the window words each (frontend/qt/window_language.cpp).</extracomment>
        <translation>No se encontró.</translation>
    </message>
    <message>
        <source>A link to a missing file.</source>
        <extracomment>Texts the toolkit-free code hands the window as ids with their arguments (frontend/portable_wording.h); the window words each (frontend/qt/window_language.cpp).</extracomment>
        <translation>Un enlace a un archivo que falta.</translation>
    </message>
    <message>
        <source>Not a regular file.</source>
        <extracomment>Texts the toolkit-free code hands the window as ids with their arguments (frontend/portable_wording.h); the window words each (frontend/qt/window_language.cpp).</extracomment>
        <translation>No es un archivo normal.</translation>
    </message>
    <message>
        <source>Not an Opus recording.</source>
        <extracomment>Texts the toolkit-free code hands the window as ids with their arguments (frontend/portable_wording.h); the window words each (frontend/qt/window_language.cpp).</extracomment>
        <translation>No es una grabación Opus.</translation>
    </message>
    <message>
        <source>An Opus recording not named .opus.</source>
        <extracomment>Texts the toolkit-free code hands the window as ids with their arguments (frontend/portable_wording.h); the window words each (frontend/qt/window_language.cpp).</extracomment>
        <translation>Una grabación Opus cuyo nombre no termina en .opus.</translation>
    </message>
    <message>
        <source>Name too long.</source>
        <extracomment>Texts the toolkit-free code hands the window as ids with their arguments (frontend/portable_wording.h); the window words each (frontend/qt/window_language.cpp).</extracomment>
        <translation>El nombre es demasiado largo.</translation>
    </message>
    <message>
        <source>No such file: it was moved or deleted.</source>
        <extracomment>Texts the toolkit-free code hands the window as ids with their arguments (frontend/portable_wording.h); the window words each (frontend/qt/window_language.cpp).</extracomment>
        <translation>No existe el archivo: se movió o se eliminó.</translation>
    </message>
    <message>
        <source>Permission denied: the file may not be read.</source>
        <extracomment>Texts the toolkit-free code hands the window as ids with their arguments (frontend/portable_wording.h); the window words each (frontend/qt/window_language.cpp).</extracomment>
        <translation>Permiso denegado: no se puede leer el archivo.</translation>
    </message>
    <message>
        <source>It is a folder, not a file.</source>
        <extracomment>Texts the toolkit-free code hands the window as ids with their arguments (frontend/portable_wording.h); the window words each (frontend/qt/window_language.cpp).</extracomment>
        <translation>Es una carpeta, no un archivo.</translation>
    </message>
    <message>
        <source>The file could not be read.</source>
        <extracomment>Texts the toolkit-free code hands the window as ids with their arguments (frontend/portable_wording.h); the window words each (frontend/qt/window_language.cpp).</extracomment>
        <translation>No se pudo leer el archivo.</translation>
    </message>
    <message>
        <source>The file could not be read (%1).</source>
        <extracomment>Texts the toolkit-free code hands the window as ids with their arguments (frontend/portable_wording.h); the window words each (frontend/qt/window_language.cpp).</extracomment>
        <translation>No se pudo leer el archivo (%1).</translation>
    </message>
    <message>
        <source>Not an Ogg Opus stream.</source>
        <extracomment>Texts the toolkit-free code hands the window as ids with their arguments (frontend/portable_wording.h); the window words each (frontend/qt/window_language.cpp).</extracomment>
        <translation>No es un flujo Ogg Opus.</translation>
    </message>
    <message>
        <source>Damaged header: the start of the file is broken.</source>
        <extracomment>Texts the toolkit-free code hands the window as ids with their arguments (frontend/portable_wording.h); the window words each (frontend/qt/window_language.cpp).</extracomment>
        <translation>Cabecera dañada: el principio del archivo está roto.</translation>
    </message>
    <message>
        <source>Made in a newer version of the Opus format, which this program cannot read.</source>
        <extracomment>Texts the toolkit-free code hands the window as ids with their arguments (frontend/portable_wording.h); the window words each (frontend/qt/window_language.cpp).</extracomment>
        <translation>Creado con una versión más reciente del formato Opus, que este programa no puede leer.</translation>
    </message>
    <message>
        <source>Uses a channel layout that this program cannot decode.</source>
        <extracomment>Texts the toolkit-free code hands the window as ids with their arguments (frontend/portable_wording.h); the window words each (frontend/qt/window_language.cpp).</extracomment>
        <translation>Usa una disposición de canales que este programa no puede decodificar.</translation>
    </message>
    <message>
        <source>Damaged audio data: decoding stopped at the damage.</source>
        <extracomment>Texts the toolkit-free code hands the window as ids with their arguments (frontend/portable_wording.h); the window words each (frontend/qt/window_language.cpp).</extracomment>
        <translation>Datos de audio dañados: la decodificación se detuvo en el daño.</translation>
    </message>
    <message>
        <source>The number of channels changes partway through the file.</source>
        <extracomment>Texts the toolkit-free code hands the window as ids with their arguments (frontend/portable_wording.h); the window words each (frontend/qt/window_language.cpp).</extracomment>
        <translation>El número de canales cambia a mitad del archivo.</translation>
    </message>
    <message>
        <source>The WAV file would overwrite the recording itself.</source>
        <extracomment>Texts the toolkit-free code hands the window as ids with their arguments (frontend/portable_wording.h); the window words each (frontend/qt/window_language.cpp).</extracomment>
        <translation>El archivo WAV sobrescribiría la propia grabación.</translation>
    </message>
    <message>
        <source>Disk full: the WAV file could not be written.</source>
        <extracomment>Texts the toolkit-free code hands the window as ids with their arguments (frontend/portable_wording.h); the window words each (frontend/qt/window_language.cpp).</extracomment>
        <translation>Disco lleno: no se pudo escribir el archivo WAV.</translation>
    </message>
    <message>
        <source>The WAV file grew too large for its disk.</source>
        <extracomment>Texts the toolkit-free code hands the window as ids with their arguments (frontend/portable_wording.h); the window words each (frontend/qt/window_language.cpp).</extracomment>
        <translation>El archivo WAV creció demasiado para su disco.</translation>
    </message>
    <message>
        <source>Permission denied: the WAV file may not be written in this folder.</source>
        <extracomment>Texts the toolkit-free code hands the window as ids with their arguments (frontend/portable_wording.h); the window words each (frontend/qt/window_language.cpp).</extracomment>
        <translation>Permiso denegado: no se puede escribir el archivo WAV en esta carpeta.</translation>
    </message>
    <message>
        <source>The disk is read-only: the WAV file could not be written.</source>
        <extracomment>Texts the toolkit-free code hands the window as ids with their arguments (frontend/portable_wording.h); the window words each (frontend/qt/window_language.cpp).</extracomment>
        <translation>El disco es de solo lectura: no se pudo escribir el archivo WAV.</translation>
    </message>
    <message>
        <source>A folder has the WAV file's name.</source>
        <extracomment>Texts the toolkit-free code hands the window as ids with their arguments (frontend/portable_wording.h); the window words each (frontend/qt/window_language.cpp).</extracomment>
        <translation>Una carpeta tiene el nombre del archivo WAV.</translation>
    </message>
    <message>
        <source>The WAV file could not be written.</source>
        <extracomment>Texts the toolkit-free code hands the window as ids with their arguments (frontend/portable_wording.h); the window words each (frontend/qt/window_language.cpp).</extracomment>
        <translation>No se pudo escribir el archivo WAV.</translation>
    </message>
    <message>
        <source>The WAV file could not be written (%1).</source>
        <extracomment>Texts the toolkit-free code hands the window as ids with their arguments (frontend/portable_wording.h); the window words each (frontend/qt/window_language.cpp).</extracomment>
        <translation>No se pudo escribir el archivo WAV (%1).</translation>
    </message>
    <message>
        <source>Out of memory.</source>
        <extracomment>Texts the toolkit-free code hands the window as ids with their arguments (frontend/portable_wording.h); the window words each (frontend/qt/window_language.cpp).</extracomment>
        <translation>Memoria insuficiente.</translation>
    </message>
    <message>
        <source>The WAV file's name is a symbolic link: nothing was written through it.</source>
        <extracomment>Texts the toolkit-free code hands the window as ids with their arguments (frontend/portable_wording.h); the window words each (frontend/qt/window_language.cpp).</extracomment>
        <translation>El nombre del archivo WAV es un enlace simbólico: no se escribió nada a través de él.</translation>
    </message>
    <message>
        <source>Something that is not a file (a pipe, a device) has the WAV file's name.</source>
        <extracomment>Texts the toolkit-free code hands the window as ids with their arguments (frontend/portable_wording.h); the window words each (frontend/qt/window_language.cpp).</extracomment>
        <translation>Algo que no es un archivo (una tubería, un dispositivo) tiene el nombre del archivo WAV.</translation>
    </message>
    <message>
        <source>Another program has the WAV file open.</source>
        <extracomment>Texts the toolkit-free code hands the window as ids with their arguments (frontend/portable_wording.h); the window words each (frontend/qt/window_language.cpp).</extracomment>
        <translation>Otro programa tiene abierto el archivo WAV.</translation>
    </message>
    <message>
        <source>The decoder stopped on this file: it may be damaged or crafted; nothing else was affected.</source>
        <extracomment>Texts the toolkit-free code hands the window as ids with their arguments (frontend/portable_wording.h); the window words each (frontend/qt/window_language.cpp).</extracomment>
        <translation>El decodificador se detuvo en este archivo: puede estar dañado o manipulado; no afectó a nada más.</translation>
    </message>
    <message>
        <source>"%1" is neither a switch nor an existing file or folder.</source>
        <extracomment>Texts the toolkit-free code hands the window as ids with their arguments (frontend/portable_wording.h); the window words each (frontend/qt/window_language.cpp).</extracomment>
        <translation>«%1» no es una opción ni un archivo o carpeta existente.</translation>
    </message>
    <message>
        <source>"%1" was not found.</source>
        <extracomment>Texts the toolkit-free code hands the window as ids with their arguments (frontend/portable_wording.h); the window words each (frontend/qt/window_language.cpp).</extracomment>
        <translation>No se encontró «%1».</translation>
    </message>
</context>
</TS>
