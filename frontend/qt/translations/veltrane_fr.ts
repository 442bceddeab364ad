<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="fr" sourcelanguage="en">
<context>
    <name>CVeltraneDlg</name>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Annuler</translation>
    </message>
    <message>
        <source>&amp;Details...</source>
        <translation>&amp;Détails...</translation>
    </message>
    <message>
        <source>Drag and Drop Opus files here.</source>
        <translation>Glissez-déposez les fichiers Opus ici.</translation>
    </message>
    <message>
        <source>&amp;About Veltrane...</source>
        <translation>À &amp;propos de Veltrane...</translation>
    </message>
    <message>
        <source>Converts Ogg Opus files to WAV files</source>
        <translation>Convertit les fichiers Ogg Opus en fichiers WAV</translation>
    </message>
    <message>
        <source>Drop area</source>
        <translation>Zone de dépôt</translation>
    </message>
    <message>
        <source>Conversion progress</source>
        <translation>Progression de la conversion</translation>
    </message>
    <message>
        <source>Seconds of the current file converted</source>
        <translation>Secondes converties du fichier en cours</translation>
    </message>
    <message>
        <source>Status</source>
        <translation>État</translation>
    </message>
    <message>
        <source>Close the window</source>
        <translation>Fermer la fenêtre</translation>
    </message>
    <message>
        <source>Stop converting and close the window</source>
        <translation>Arrêter la conversion et fermer la fenêtre</translation>
    </message>
    <message>
        <source>Show which files could not be converted, and why</source>
        <translation>Afficher les fichiers qui n’ont pas pu être convertis, et pourquoi</translation>
    </message>
</context>
<context>
    <name>CAboutDlg</name>
    <message>
        <source>About Veltrane</source>
        <translation>À propos de Veltrane</translation>
    </message>
    <message>
        <source>Veltrane, Version %1</source>
        <translation>Veltrane, version %1</translation>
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
        <translation>Fichiers non convertis</translation>
    </message>
    <message>
        <source>Files not converted and the reasons</source>
        <translation>Fichiers non convertis et raisons</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Fermer</translation>
    </message>
</context>
<context>
    <name>CVeltraneApp</name>
    <message>
        <source>%1: cannot connect to the D-Bus session bus, which it needs for its automation service.  Start it from a desktop session, which provides the bus, or give it a bus of its own: dbus-run-session -- %1</source>
        <translation>%1 : impossible de se connecter au bus de session D-Bus, nécessaire à son service d’automatisation.  Lancez-le depuis une session de bureau, qui fournit le bus, ou donnez-lui son propre bus : dbus-run-session -- %1</translation>
    </message>
</context>
<context>
    <name>DesktopNotification</name>
    <message>
        <source>Show</source>
        <translation>Afficher</translation>
    </message>
</context>
<context>
    <name>PortableText</name>
    <message>
        <source>Conversion Complete.</source>
        <extracomment>Texts that the toolkit-free code words in English (frontend/conversion_batch.cpp); the window looks each one up by its pattern (frontend/portable_wording.cpp).</extracomment>
        <translation>Conversion terminée.</translation>
    </message>
    <message>
        <source>The file could not be converted.</source>
        <extracomment>Texts that the toolkit-free code words in English (frontend/conversion_batch.cpp); the window looks each one up by its pattern (frontend/portable_wording.cpp).</extracomment>
        <translation>Le fichier n’a pas pu être converti.</translation>
    </message>
    <message>
        <source>%1 of %2 files could not be converted.</source>
        <extracomment>Texts that the toolkit-free code words in English (frontend/conversion_batch.cpp); the window looks each one up by its pattern (frontend/portable_wording.cpp).</extracomment>
        <translation>%1 fichiers sur %2 n’ont pas pu être convertis.</translation>
    </message>
    <message>
        <source>%1 (%2 of %3)</source>
        <extracomment>Texts that the toolkit-free code words in English (frontend/conversion_batch.cpp); the window looks each one up by its pattern (frontend/portable_wording.cpp).</extracomment>
        <translation>%1 (%2 sur %3)</translation>
    </message>
    <message>
        <source>(the converter gave no message)</source>
        <extracomment>Texts that the toolkit-free code words in English (frontend/conversion_batch.cpp); the window looks each one up by its pattern (frontend/portable_wording.cpp).</extracomment>
        <translation>(le convertisseur n’a donné aucun message)</translation>
    </message>
</context>
</TS>
