<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US" sourcelanguage="fr_FR">
<context>
    <name>ActivationManager</name>
    <message>
        <source>%1 (%2 fichiers)</source>
        <translation>%1 (%2 files)</translation>
    </message>
</context>
<context>
    <name>FolderLibrary</name>
    <message>
        <source>Ce dossier est déjà couvert par « %1 ».</source>
        <translation>This folder is already covered by “%1”.</translation>
    </message>
    <message>
        <source>Ce dossier est déjà surveillé.</source>
        <translation>This folder is already watched.</translation>
    </message>
    <message>
        <source>Les dossiers de polices du système sont déjà gérés par le système.</source>
        <translation>The system’s font folders are already managed by the system.</translation>
    </message>
    <message>
        <source>Aucune police (OTF, TTF, TTC, DFONT) dans ce dossier.</source>
        <translation>No fonts (OTF, TTF, TTC, DFONT) in this folder.</translation>
    </message>
    <message>
        <source>Bibliothèque Glyphora</source>
        <translation>Glyphora Library</translation>
    </message>
</context>
<context>
    <name>ProcessFontRegistry</name>
    <message>
        <source>Le fichier « %1 » est introuvable.</source>
        <translation>The file “%1” cannot be found.</translation>
    </message>
    <message>
        <source>Le fichier « %1 » n&apos;est pas une police lisible.</source>
        <translation>The file “%1” is not a readable font.</translation>
    </message>
</context>
<context>
    <name>UserFontRegistry</name>
    <message>
        <source>Le fichier « %1 » est introuvable.</source>
        <translation>The file “%1” cannot be found.</translation>
    </message>
    <message>
        <source>Le fichier « %1 » n&apos;est pas une police lisible.</source>
        <translation>The file “%1” is not a readable font.</translation>
    </message>
    <message>
        <source>Impossible de créer le lien d&apos;activation de « %1 ».</source>
        <translation>Could not create the activation link of “%1”.</translation>
    </message>
    <message>
        <source>Impossible de retirer le lien d&apos;activation de « %1 ».</source>
        <translation>Could not remove the activation link of “%1”.</translation>
    </message>
    <message>
        <source>Le fichier « %1 » n&apos;est pas activé.</source>
        <translation>The file “%1” is not activated.</translation>
    </message>
</context>
</TS>
