<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="pt_BR" sourcelanguage="en">
<context>
    <name>CVeltraneDlg</name>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancelar</translation>
    </message>
    <message>
        <source>&amp;Details...</source>
        <translation>&amp;Detalhes...</translation>
    </message>
    <message>
        <source>Drag and Drop Opus files here.</source>
        <translation>Arraste e solte os arquivos Opus aqui.</translation>
    </message>
    <message>
        <source>&amp;About Veltrane...</source>
        <translation>&amp;Sobre o Veltrane...</translation>
    </message>
    <message>
        <source>Converts Ogg Opus files to WAV files</source>
        <translation>Converte arquivos Ogg Opus em arquivos WAV</translation>
    </message>
    <message>
        <source>Drop area</source>
        <translation>Área para soltar</translation>
    </message>
    <message>
        <source>Conversion progress</source>
        <translation>Progresso da conversão</translation>
    </message>
    <message>
        <source>Seconds of the current file converted</source>
        <translation>Segundos convertidos do arquivo atual</translation>
    </message>
    <message>
        <source>Status</source>
        <translation>Status</translation>
    </message>
    <message>
        <source>Close the window</source>
        <translation>Fechar a janela</translation>
    </message>
    <message>
        <source>Stop converting and close the window</source>
        <translation>Parar a conversão e fechar a janela</translation>
    </message>
    <message>
        <source>Show which files could not be converted, and why</source>
        <translation>Mostrar quais arquivos não puderam ser convertidos e por quê</translation>
    </message>
</context>
<context>
    <name>CAboutDlg</name>
    <message>
        <source>About Veltrane</source>
        <translation>Sobre o Veltrane</translation>
    </message>
    <message>
        <source>Veltrane, Version %1</source>
        <translation>Veltrane, versão %1</translation>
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
        <translation>Arquivos não convertidos</translation>
    </message>
    <message>
        <source>Files not converted and the reasons</source>
        <translation>Arquivos não convertidos e os motivos</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Fechar</translation>
    </message>
    <message>
        <source>Files Converted with Damage</source>
        <translation>Arquivos convertidos com danos</translation>
    </message>
    <message>
        <source>Files converted with damage and what was said</source>
        <translation>Arquivos convertidos com danos e o que foi informado</translation>
    </message>
</context>
<context>
    <name>CVeltraneApp</name>
    <message>
        <source>%1: cannot connect to the D-Bus session bus, which it needs for its automation service.  Start it from a desktop session, which provides the bus, or give it a bus of its own: dbus-run-session -- %1</source>
        <translation>%1: não é possível conectar ao barramento de sessão do D-Bus, necessário para o seu serviço de automação.  Inicie-o a partir de uma sessão de área de trabalho, que fornece o barramento, ou dê a ele um barramento próprio: dbus-run-session -- %1</translation>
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
        <translation>Conversão concluída.</translation>
    </message>
    <message>
        <source>No Opus files were found.</source>
        <extracomment>Texts the toolkit-free code hands the window as ids with their arguments (frontend/portable_wording.h); the window words each (frontend/qt/window_language.cpp).</extracomment>
        <translation>Nenhum arquivo Opus foi encontrado.</translation>
    </message>
    <message>
        <source>The file could not be converted.</source>
        <extracomment>Texts the toolkit-free code hands the window as ids with their arguments (frontend/portable_wording.h); the window words each (frontend/qt/window_language.cpp).</extracomment>
        <translation>Não foi possível converter o arquivo.</translation>
    </message>
    <message>
        <source>The file was not converted: not found.</source>
        <extracomment>Texts the toolkit-free code hands the window as ids with their arguments (frontend/portable_wording.h); the window words each (frontend/qt/window_language.cpp).</extracomment>
        <translation>O arquivo não foi convertido: não encontrado.</translation>
    </message>
    <message>
        <source>The file was not converted: a link to a missing file.</source>
        <extracomment>Texts the toolkit-free code hands the window as ids with their arguments (frontend/portable_wording.h); the window words each (frontend/qt/window_language.cpp).</extracomment>
        <translation>O arquivo não foi convertido: é um link para um arquivo ausente.</translation>
    </message>
    <message>
        <source>The file was not converted: not a regular file.</source>
        <extracomment>Texts the toolkit-free code hands the window as ids with their arguments (frontend/portable_wording.h); the window words each (frontend/qt/window_language.cpp).</extracomment>
        <translation>O arquivo não foi convertido: não é um arquivo comum.</translation>
    </message>
    <message>
        <source>The file was not converted: not an Opus recording.</source>
        <extracomment>Texts the toolkit-free code hands the window as ids with their arguments (frontend/portable_wording.h); the window words each (frontend/qt/window_language.cpp).</extracomment>
        <translation>O arquivo não foi convertido: não é uma gravação Opus.</translation>
    </message>
    <message>
        <source>The file was not converted: an Opus recording not named .opus.</source>
        <extracomment>Texts the toolkit-free code hands the window as ids with their arguments (frontend/portable_wording.h); the window words each (frontend/qt/window_language.cpp).</extracomment>
        <translation>O arquivo não foi convertido: é uma gravação Opus cujo nome não termina em .opus.</translation>
    </message>
    <message>
        <source>The file was not converted: name too long.</source>
        <extracomment>Texts the toolkit-free code hands the window as ids with their arguments (frontend/portable_wording.h); the window words each (frontend/qt/window_language.cpp).</extracomment>
        <translation>O arquivo não foi convertido: nome longo demais.</translation>
    </message>
    <message>
        <source>Converted, but the file had damage.</source>
        <extracomment>Texts the toolkit-free code hands the window as ids with their arguments (frontend/portable_wording.h); the window words each (frontend/qt/window_language.cpp).</extracomment>
        <translation>Convertido, mas o arquivo tinha danos.</translation>
    </message>
    <message numerus="yes">
        <source>Converted, but %n of %1 files had damage.</source>
        <extracomment>Texts the toolkit-free code hands the window as ids with their arguments (frontend/portable_wording.h); the window words each (frontend/qt/window_language.cpp).</extracomment>
        <translation>
            <numerusform>Convertido, mas %n de %1 arquivos tinha danos.</numerusform>
            <numerusform>Convertido, mas %n de %1 arquivos tinham danos.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n of %1 files could not be converted.</source>
        <extracomment>Texts the toolkit-free code hands the window as ids with their arguments (frontend/portable_wording.h); the window words each (frontend/qt/window_language.cpp).</extracomment>
        <translation>
            <numerusform>Não foi possível converter %n de %1 arquivos.</numerusform>
            <numerusform>Não foi possível converter %n de %1 arquivos.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n of %1 files could not be converted, and %2</source>
        <extracomment>Texts the toolkit-free code hands the window as ids with their arguments (frontend/portable_wording.h); the window words each (frontend/qt/window_language.cpp).</extracomment>
        <translation>
            <numerusform>Não foi possível converter %n de %1 arquivos, e %2</numerusform>
            <numerusform>Não foi possível converter %n de %1 arquivos, e %2</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n had damage.</source>
        <extracomment>Texts the toolkit-free code hands the window as ids with their arguments (frontend/portable_wording.h); the window words each (frontend/qt/window_language.cpp).</extracomment>
        <translation>
            <numerusform>%n tinha danos.</numerusform>
            <numerusform>%n tinham danos.</numerusform>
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
        <translation>(o conversor não deu nenhuma mensagem)</translation>
    </message>
    <message>
        <source>Converted with damage: what was missing is left out.</source>
        <extracomment>Texts the toolkit-free code hands the window as ids with their arguments (frontend/portable_wording.h); the window words each (frontend/qt/window_language.cpp).</extracomment>
        <translation>Convertido com danos: o que faltava foi omitido.</translation>
    </message>
    <message>
        <source>The WAV file that was already there was kept as it was.</source>
        <extracomment>Texts the toolkit-free code hands the window as ids with their arguments (frontend/portable_wording.h); the window words each (frontend/qt/window_language.cpp).</extracomment>
        <translation>O arquivo WAV que já existia foi mantido como estava.</translation>
    </message>
    <message numerus="yes">
        <source>[lines left out here: %n]</source>
        <extracomment>Texts the toolkit-free code hands the window as ids with their arguments (frontend/portable_wording.h); the window words each (frontend/qt/window_language.cpp).</extracomment>
        <translation>
            <numerusform>[%n linha omitida aqui]</numerusform>
            <numerusform>[%n linhas omitidas aqui]</numerusform>
        </translation>
    </message>
    <message>
        <source>Not found.</source>
        <extracomment>Texts the toolkit-free code hands the window as ids with their arguments (frontend/portable_wording.h); the window words each (frontend/qt/window_language.cpp).</extracomment>
        <translation>Não encontrado.</translation>
    </message>
    <message>
        <source>A link to a missing file.</source>
        <extracomment>Texts the toolkit-free code hands the window as ids with their arguments (frontend/portable_wording.h); the window words each (frontend/qt/window_language.cpp).</extracomment>
        <translation>Um link para um arquivo ausente.</translation>
    </message>
    <message>
        <source>Not a regular file.</source>
        <extracomment>Texts the toolkit-free code hands the window as ids with their arguments (frontend/portable_wording.h); the window words each (frontend/qt/window_language.cpp).</extracomment>
        <translation>Não é um arquivo comum.</translation>
    </message>
    <message>
        <source>Not an Opus recording.</source>
        <extracomment>Texts the toolkit-free code hands the window as ids with their arguments (frontend/portable_wording.h); the window words each (frontend/qt/window_language.cpp).</extracomment>
        <translation>Não é uma gravação Opus.</translation>
    </message>
    <message>
        <source>An Opus recording not named .opus.</source>
        <extracomment>Texts the toolkit-free code hands the window as ids with their arguments (frontend/portable_wording.h); the window words each (frontend/qt/window_language.cpp).</extracomment>
        <translation>Uma gravação Opus cujo nome não termina em .opus.</translation>
    </message>
    <message>
        <source>Name too long.</source>
        <extracomment>Texts the toolkit-free code hands the window as ids with their arguments (frontend/portable_wording.h); the window words each (frontend/qt/window_language.cpp).</extracomment>
        <translation>Nome longo demais.</translation>
    </message>
    <message>
        <source>No such file: it was moved or deleted.</source>
        <extracomment>Texts the toolkit-free code hands the window as ids with their arguments (frontend/portable_wording.h); the window words each (frontend/qt/window_language.cpp).</extracomment>
        <translation>Arquivo inexistente: foi movido ou excluído.</translation>
    </message>
    <message>
        <source>Permission denied: the file may not be read.</source>
        <extracomment>Texts the toolkit-free code hands the window as ids with their arguments (frontend/portable_wording.h); the window words each (frontend/qt/window_language.cpp).</extracomment>
        <translation>Permissão negada: o arquivo não pode ser lido.</translation>
    </message>
    <message>
        <source>It is a folder, not a file.</source>
        <extracomment>Texts the toolkit-free code hands the window as ids with their arguments (frontend/portable_wording.h); the window words each (frontend/qt/window_language.cpp).</extracomment>
        <translation>É uma pasta, não um arquivo.</translation>
    </message>
    <message>
        <source>The file could not be read.</source>
        <extracomment>Texts the toolkit-free code hands the window as ids with their arguments (frontend/portable_wording.h); the window words each (frontend/qt/window_language.cpp).</extracomment>
        <translation>Não foi possível ler o arquivo.</translation>
    </message>
    <message>
        <source>The file could not be read (%1).</source>
        <extracomment>Texts the toolkit-free code hands the window as ids with their arguments (frontend/portable_wording.h); the window words each (frontend/qt/window_language.cpp).</extracomment>
        <translation>Não foi possível ler o arquivo (%1).</translation>
    </message>
    <message>
        <source>Not an Ogg Opus stream.</source>
        <extracomment>Texts the toolkit-free code hands the window as ids with their arguments (frontend/portable_wording.h); the window words each (frontend/qt/window_language.cpp).</extracomment>
        <translation>Não é um fluxo Ogg Opus.</translation>
    </message>
    <message>
        <source>Damaged header: the start of the file is broken.</source>
        <extracomment>Texts the toolkit-free code hands the window as ids with their arguments (frontend/portable_wording.h); the window words each (frontend/qt/window_language.cpp).</extracomment>
        <translation>Cabeçalho danificado: o início do arquivo está corrompido.</translation>
    </message>
    <message>
        <source>Made in a newer version of the Opus format, which this program cannot read.</source>
        <extracomment>Texts the toolkit-free code hands the window as ids with their arguments (frontend/portable_wording.h); the window words each (frontend/qt/window_language.cpp).</extracomment>
        <translation>Criado em uma versão mais recente do formato Opus, que este programa não consegue ler.</translation>
    </message>
    <message>
        <source>Uses a channel layout that this program cannot decode.</source>
        <extracomment>Texts the toolkit-free code hands the window as ids with their arguments (frontend/portable_wording.h); the window words each (frontend/qt/window_language.cpp).</extracomment>
        <translation>Usa um layout de canais que este programa não consegue decodificar.</translation>
    </message>
    <message>
        <source>Damaged audio data: decoding stopped at the damage.</source>
        <extracomment>Texts the toolkit-free code hands the window as ids with their arguments (frontend/portable_wording.h); the window words each (frontend/qt/window_language.cpp).</extracomment>
        <translation>Dados de áudio danificados: a decodificação parou no ponto danificado.</translation>
    </message>
    <message>
        <source>The number of channels changes partway through the file.</source>
        <extracomment>Texts the toolkit-free code hands the window as ids with their arguments (frontend/portable_wording.h); the window words each (frontend/qt/window_language.cpp).</extracomment>
        <translation>O número de canais muda no meio do arquivo.</translation>
    </message>
    <message>
        <source>The WAV file would overwrite the recording itself.</source>
        <extracomment>Texts the toolkit-free code hands the window as ids with their arguments (frontend/portable_wording.h); the window words each (frontend/qt/window_language.cpp).</extracomment>
        <translation>O arquivo WAV substituiria a própria gravação.</translation>
    </message>
    <message>
        <source>Disk full: the WAV file could not be written.</source>
        <extracomment>Texts the toolkit-free code hands the window as ids with their arguments (frontend/portable_wording.h); the window words each (frontend/qt/window_language.cpp).</extracomment>
        <translation>Disco cheio: não foi possível gravar o arquivo WAV.</translation>
    </message>
    <message>
        <source>The WAV file grew too large for its disk.</source>
        <extracomment>Texts the toolkit-free code hands the window as ids with their arguments (frontend/portable_wording.h); the window words each (frontend/qt/window_language.cpp).</extracomment>
        <translation>O arquivo WAV ficou grande demais para o disco.</translation>
    </message>
    <message>
        <source>Permission denied: the WAV file may not be written in this folder.</source>
        <extracomment>Texts the toolkit-free code hands the window as ids with their arguments (frontend/portable_wording.h); the window words each (frontend/qt/window_language.cpp).</extracomment>
        <translation>Permissão negada: o arquivo WAV não pode ser gravado nesta pasta.</translation>
    </message>
    <message>
        <source>The disk is read-only: the WAV file could not be written.</source>
        <extracomment>Texts the toolkit-free code hands the window as ids with their arguments (frontend/portable_wording.h); the window words each (frontend/qt/window_language.cpp).</extracomment>
        <translation>O disco é somente leitura: não foi possível gravar o arquivo WAV.</translation>
    </message>
    <message>
        <source>A folder has the WAV file's name.</source>
        <extracomment>Texts the toolkit-free code hands the window as ids with their arguments (frontend/portable_wording.h); the window words each (frontend/qt/window_language.cpp).</extracomment>
        <translation>Uma pasta tem o nome do arquivo WAV.</translation>
    </message>
    <message>
        <source>The WAV file could not be written.</source>
        <extracomment>Texts the toolkit-free code hands the window as ids with their arguments (frontend/portable_wording.h); the window words each (frontend/qt/window_language.cpp).</extracomment>
        <translation>Não foi possível gravar o arquivo WAV.</translation>
    </message>
    <message>
        <source>The WAV file could not be written (%1).</source>
        <extracomment>Texts the toolkit-free code hands the window as ids with their arguments (frontend/portable_wording.h); the window words each (frontend/qt/window_language.cpp).</extracomment>
        <translation>Não foi possível gravar o arquivo WAV (%1).</translation>
    </message>
    <message>
        <source>Out of memory.</source>
        <extracomment>Texts the toolkit-free code hands the window as ids with their arguments (frontend/portable_wording.h); the window words each (frontend/qt/window_language.cpp).</extracomment>
        <translation>Memória insuficiente.</translation>
    </message>
    <message>
        <source>The WAV file's name is a symbolic link: nothing was written through it.</source>
        <extracomment>Texts the toolkit-free code hands the window as ids with their arguments (frontend/portable_wording.h); the window words each (frontend/qt/window_language.cpp).</extracomment>
        <translation>O nome do arquivo WAV é um link simbólico: nada foi gravado através dele.</translation>
    </message>
    <message>
        <source>Something that is not a file (a pipe, a device) has the WAV file's name.</source>
        <extracomment>Texts the toolkit-free code hands the window as ids with their arguments (frontend/portable_wording.h); the window words each (frontend/qt/window_language.cpp).</extracomment>
        <translation>Algo que não é um arquivo (um pipe, um dispositivo) tem o nome do arquivo WAV.</translation>
    </message>
    <message>
        <source>Another program has the WAV file open.</source>
        <extracomment>Texts the toolkit-free code hands the window as ids with their arguments (frontend/portable_wording.h); the window words each (frontend/qt/window_language.cpp).</extracomment>
        <translation>Outro programa está com o arquivo WAV aberto.</translation>
    </message>
    <message>
        <source>The decoder stopped on this file: it may be damaged or crafted; nothing else was affected.</source>
        <extracomment>Texts the toolkit-free code hands the window as ids with their arguments (frontend/portable_wording.h); the window words each (frontend/qt/window_language.cpp).</extracomment>
        <translation>O decodificador parou neste arquivo: ele pode estar danificado ou adulterado; nada mais foi afetado.</translation>
    </message>
    <message>
        <source>"%1" is neither a switch nor an existing file or folder.</source>
        <extracomment>Texts the toolkit-free code hands the window as ids with their arguments (frontend/portable_wording.h); the window words each (frontend/qt/window_language.cpp).</extracomment>
        <translation>"%1" não é uma opção nem um arquivo ou pasta existente.</translation>
    </message>
    <message>
        <source>"%1" was not found.</source>
        <extracomment>Texts the toolkit-free code hands the window as ids with their arguments (frontend/portable_wording.h); the window words each (frontend/qt/window_language.cpp).</extracomment>
        <translation>"%1" não foi encontrado.</translation>
    </message>
</context>
</TS>
