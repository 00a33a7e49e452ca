<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US" sourcelanguage="fr_FR">
<context>
    <name>WaterfallView</name>
    <message>
        <source>%1</source>
        <translation>%1</translation>
    </message>
    <message>
        <source>Choisissez une police</source>
        <translation>Choose a font</translation>
    </message>
    <message>
        <source>La cascade affiche une police à toutes les tailles.</source>
        <translation>The waterfall shows a font at every size.</translation>
    </message>
</context>
</TS>
