<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US" sourcelanguage="fr_FR">
<context>
    <name>Field</name>
    <message>
        <source>Copier</source>
        <translation>Copy</translation>
    </message>
    <message>
        <source>Copie cette valeur dans le presse-papiers.</source>
        <translation>Copies this value to the clipboard.</translation>
    </message>
</context>
<context>
    <name>IndexingView</name>
    <message>
        <source>Analyse de votre bibliothèque</source>
        <translation>Analysing your library</translation>
    </message>
    <message>
        <source>Uniquement au premier lancement : ensuite, le démarrage est instantané.</source>
        <translation>Only on first launch: after that, start-up is instant.</translation>
    </message>
</context>
<context>
    <name>PreviewTextField</name>
    <message>
        <source>Français</source>
        <translation>French</translation>
    </message>
    <message>
        <source>Anglais</source>
        <translation>English</translation>
    </message>
    <message>
        <source>Chiffres</source>
        <translation>Numbers</translation>
    </message>
    <message>
        <source>Accents</source>
        <translation>Accents</translation>
    </message>
    <message>
        <source>Texte d&apos;aperçu</source>
        <translation>Preview text</translation>
    </message>
    <message>
        <source>Le texte affiché dans chaque police. Tapez le vôtre : Glyphora le garde.</source>
        <translation>The text shown in every font. Type your own: Glyphora keeps it.</translation>
    </message>
    <message>
        <source>Textes prédéfinis</source>
        <translation>Preset texts</translation>
    </message>
    <message>
        <source>Glyphora, français, anglais, chiffres, accents ou votre texte personnalisé.</source>
        <translation>Glyphora, French, English, numbers, accents or your custom text.</translation>
    </message>
    <message>
        <source>Nom de la police</source>
        <translation>Font name</translation>
    </message>
    <message>
        <source>Affiche le nom de chaque police dans sa propre typographie</source>
        <translation>Shows each font&apos;s name in its own typeface</translation>
    </message>
    <message>
        <source>Personnalisé</source>
        <translation>Custom</translation>
    </message>
    <message>
        <source>Tapez votre texte dans le champ : Glyphora le garde ici.</source>
        <translation>Type your text in the field: Glyphora keeps it here.</translation>
    </message>
    <message>
        <source>Personnalisé : %1</source>
        <translation>Custom: %1</translation>
    </message>
</context>
</TS>
