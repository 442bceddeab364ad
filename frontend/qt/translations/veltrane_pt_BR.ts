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
        <extracomment>Texts that the toolkit-free code words in English (frontend/conversion_batch.cpp); the window looks each one up by its pattern (frontend/portable_wording.cpp).</extracomment>
        <translation>Conversão concluída.</translation>
    </message>
    <message>
        <source>The file could not be converted.</source>
        <extracomment>Texts that the toolkit-free code words in English (frontend/conversion_batch.cpp); the window looks each one up by its pattern (frontend/portable_wording.cpp).</extracomment>
        <translation>Não foi possível converter o arquivo.</translation>
    </message>
    <message>
        <source>%1 of %2 files could not be converted.</source>
        <extracomment>Texts that the toolkit-free code words in English (frontend/conversion_batch.cpp); the window looks each one up by its pattern (frontend/portable_wording.cpp).</extracomment>
        <translation>Não foi possível converter %1 de %2 arquivos.</translation>
    </message>
    <message>
        <source>%1 (%2 of %3)</source>
        <extracomment>Texts that the toolkit-free code words in English (frontend/conversion_batch.cpp); the window looks each one up by its pattern (frontend/portable_wording.cpp).</extracomment>
        <translation>%1 (%2 de %3)</translation>
    </message>
    <message>
        <source>(the converter gave no message)</source>
        <extracomment>Texts that the toolkit-free code words in English (frontend/conversion_batch.cpp); the window looks each one up by its pattern (frontend/portable_wording.cpp).</extracomment>
        <translation>(o conversor não deu nenhuma mensagem)</translation>
    </message>
</context>
</TS>
