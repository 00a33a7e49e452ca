<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US" sourcelanguage="fr_FR">
<context>
    <name>FontIndexStore</name>
    <message>
        <source>Ouverture de l&apos;index impossible : </source>
        <translation>Could not open the index: </translation>
    </message>
    <message>
        <source>Requête invalide : </source>
        <translation>Invalid query: </translation>
    </message>
    <message>
        <source>Écriture impossible : </source>
        <translation>Could not write: </translation>
    </message>
</context>
</TS>
