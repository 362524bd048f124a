<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="de">
<context>
    <name>BenchProtocol</name>
    <message>
        <source>1 Thread opt.</source>
        <translation>1 thread opt.</translation>
    </message>
    <message>
        <source>1 Thread</source>
        <translation>1 thread</translation>
    </message>
    <message>
        <source>%1 Threads</source>
        <translation>%1 threads</translation>
    </message>
    <message>
        <source>%1 MasseObjekte</source>
        <translation>%1 bodies</translation>
    </message>
    <message>
        <source>%1: %2 Calcs/s (%3)</source>
        <translation>%1: %2 steps/s (%3)</translation>
    </message>
</context>
<context>
    <name>ConservationLines</name>
    <message>
        <source> (Verschmelzung)</source>
        <translation> (merger)</translation>
    </message>
    <message>
        <source>Gesamtenergie: </source>
        <translation>Total energy: </translation>
    </message>
    <message>
        <source>Energieänderung (relativ): </source>
        <translation>Energy change (relative): </translation>
    </message>
    <message>
        <source>Gesamtimpuls: </source>
        <translation>Total momentum: </translation>
    </message>
    <message>
        <source>Impulsänderung: </source>
        <translation>Momentum change: </translation>
    </message>
</context>
<context>
    <name>ErrorText</name>
    <message>
        <source>Die Datei &quot;%1&quot; kann nicht geöffnet werden: %2</source>
        <translation>Cannot open file &quot;%1&quot;: %2</translation>
    </message>
    <message>
        <source>Die Datei &quot;%1&quot; kann nicht gelesen werden: %2</source>
        <translation>Cannot read file &quot;%1&quot;: %2</translation>
    </message>
    <message>
        <source>Die Datei &quot;%1&quot; kann nicht gelesen werden: größer als %2 MiB</source>
        <translation>Cannot read file &quot;%1&quot;: larger than %2 MiB</translation>
    </message>
    <message>
        <source>Die Datei &quot;%1&quot; kann nicht gelesen werden: kein wohlgeformtes XML-Dokument</source>
        <translation>Cannot read file &quot;%1&quot;: not a well-formed XML document</translation>
    </message>
    <message>
        <source>Die Datei &quot;%1&quot; kann nicht gelesen werden: kein wohlgeformtes XML-Dokument (Zeile %2, Spalte %3): %4</source>
        <translation>Cannot read file &quot;%1&quot;: not a well-formed XML document (line %2, column %3): %4</translation>
    </message>
    <message>
        <source>Die Datei &quot;%1&quot; kann nicht gelesen werden: das Dokument deklariert Entitäten, die Szenariodateien nicht verwenden</source>
        <translation>Cannot read file &quot;%1&quot;: the document declares entities, which scenario files do not use</translation>
    </message>
    <message>
        <source>Die Datei &quot;%1&quot; kann nicht gelesen werden: ein Element hat mehr als %2 Attribute (Zeile %3)</source>
        <translation>Cannot read file &quot;%1&quot;: an element has more than %2 attributes (line %3)</translation>
    </message>
    <message>
        <source>Die Datei &quot;%1&quot; kann nicht geschrieben werden: %2</source>
        <translation>Cannot write file &quot;%1&quot;: %2</translation>
    </message>
    <message>
        <source>%1: das Standardszenario wurde nicht gefunden; gesucht in %2</source>
        <translation>%1: the default scenario was not found; looked for %2</translation>
    </message>
    <message>
        <source>Nicht genug Speicher</source>
        <translation>Not enough memory</translation>
    </message>
</context>
<context>
    <name>ForceCaption</name>
    <message>
        <source>exakt</source>
        <translation>exact</translation>
    </message>
    <message>
        <source>genähert</source>
        <translation>approximate</translation>
    </message>
</context>
<context>
    <name>KelvaraApplication</name>
    <message>
        <source>Unbekannter Fehler</source>
        <translation>Unknown error</translation>
    </message>
</context>
<context>
    <name>MethodCaption</name>
    <message>
        <source>Euler (Standard)</source>
        <translation>Euler (default)</translation>
    </message>
    <message>
        <source>Leapfrog</source>
        <translation>Leapfrog</translation>
    </message>
    <message>
        <source>Yoshida 4. Ordnung</source>
        <translation>Yoshida 4th order</translation>
    </message>
    <message>
        <source>IAS15 (adaptiv)</source>
        <translation>IAS15 (adaptive)</translation>
    </message>
    <message>
        <source>Leapfrog (Kick-Drift-Kick)</source>
        <translation>Leapfrog (kick-drift-kick)</translation>
    </message>
    <message>
        <source>Yoshida 4. Ordnung (Kick-Drift-Kick)</source>
        <translation>Yoshida 4th order (kick-drift-kick)</translation>
    </message>
    <message>
        <source>Wisdom-Holman (ein Zentralkörper)</source>
        <translation>Wisdom-Holman (one central mass)</translation>
    </message>
</context>
<context>
    <name>ReadCommandLine</name>
    <message>
        <source>Aufruf: %1 [--lang SPRACHE] [DATEI.xgs]
Startet den Gravitationssimulator mit dem Standardszenario solsys.xgs und öffnet,
wenn DATEI.xgs angegeben ist, diese Datei angehalten, wie es der Öffnen-Knopf tut.
</source>
        <translation>Usage: %1 [--lang LANGUAGE] [FILE.xgs]
Starts the gravity simulator with the default scenario solsys.xgs and,
when FILE.xgs is given, opens it paused as the open button does.
</translation>
    </message>
    <message>
        <source>Aufruf: %1 [--lang SPRACHE]
Misst, wie viele Schritte pro Sekunde die Simulation schafft.
</source>
        <translation>Usage: %1 [--lang LANGUAGE]
Measures how many steps per second the simulation engine makes.
</translation>
    </message>
    <message>
        <source>
  --help          diesen Text ausgeben und beenden
  --version       die Version ausgeben und beenden
  --lang SPRACHE  die Sprache der Fenster: de (Deutsch, die Voreinstellung) oder en (Englisch)
</source>
        <translation>
  --help           print this text and exit
  --version        print the version and exit
  --lang LANGUAGE  the language of the windows: de (German, the default) or en (English)
</translation>
    </message>
    <message>
        <source>%1: unbekannte Option %2</source>
        <translation>%1: unknown option %2</translation>
    </message>
    <message>
        <source>%1: unerwartetes Argument %2</source>
        <translation>%1: unexpected argument %2</translation>
    </message>
    <message>
        <source>%1: unbekannte Sprache &quot;%2&quot;; bekannt sind de und en</source>
        <translation>%1: unknown language &quot;%2&quot;; known are de and en</translation>
    </message>
    <message>
        <source>%1: --lang braucht eine Sprache, de oder en</source>
        <translation>%1: --lang needs a language, de or en</translation>
    </message>
</context>
<context>
    <name>SaveResultFile</name>
    <message>
        <source>Die Datei &quot;%1&quot; konnte nicht gespeichert werden: %2</source>
        <translation>The file &quot;%1&quot; could not be saved: %2</translation>
    </message>
</context>
<context>
    <name>StatusLines</name>
    <message>
        <source>Anzahl Objekte: </source>
        <translation>Number of bodies: </translation>
    </message>
    <message>
        <source>Genauigkeit(sec): </source>
        <translation>Time step(sec): </translation>
    </message>
    <message>
        <source>Berechnungen/sec: </source>
        <translation>Steps/sec: </translation>
    </message>
    <message>
        <source>Zeitüberbr.(h)/sec: </source>
        <translation>Time bridged(h)/sec: </translation>
    </message>
    <message>
        <source>vergangene Tage: </source>
        <translation>Days elapsed: </translation>
    </message>
    <message>
        <source>Anzahl Threads: 1(Singlecore optimiert)</source>
        <translation>Number of threads: 1(single core optimised)</translation>
    </message>
    <message>
        <source>Anzahl Threads: </source>
        <translation>Number of threads: </translation>
    </message>
    <message>
        <source>Name: </source>
        <translation>Name: </translation>
    </message>
    <message>
        <source>Masse: </source>
        <translation>Mass: </translation>
    </message>
    <message>
        <source>Radius: </source>
        <translation>Radius: </translation>
    </message>
    <message>
        <source>Verfahren: </source>
        <translation>Method: </translation>
    </message>
    <message>
        <source>Kräfte: %1 (θ = %2)</source>
        <translation>Forces: %1 (θ = %2)</translation>
    </message>
</context>
<context>
    <name>StrToFloat</name>
    <message>
        <source>&quot;%1&quot; is an invalid float</source>
        <translation>&quot;%1&quot; is an invalid float</translation>
    </message>
</context>
<context>
    <name>StrToInt</name>
    <message>
        <source>&quot;%1&quot; is an invalid integer</source>
        <translation>&quot;%1&quot; is an invalid integer</translation>
    </message>
</context>
<context>
    <name>TBenchChartWindow</name>
    <message>
        <source>KelvaraBench - Diagramm</source>
        <translation>KelvaraBench - Chart</translation>
    </message>
    <message>
        <source>MasseObjekte</source>
        <translation>Bodies</translation>
    </message>
    <message>
        <source>Calcs/s</source>
        <translation>Steps/s</translation>
    </message>
    <message>
        <source>Speichern</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>Diagramm speichern</source>
        <translation>Save chart</translation>
    </message>
    <message>
        <source>PNG-Bild (*.png);;SVG-Grafik (*.svg)</source>
        <translation>PNG image (*.png);;SVG drawing (*.svg)</translation>
    </message>
    <message>
        <source>Das Diagramm konnte nicht als SVG-Grafik geschrieben werden.</source>
        <translation>The chart could not be written as an SVG drawing.</translation>
    </message>
    <message>
        <source>Das Diagramm konnte nicht als %1-Bild geschrieben werden.</source>
        <translation>The chart could not be written as a %1 image.</translation>
    </message>
    <message>
        <source>Das Diagramm kann nicht als &quot;%1&quot; gespeichert werden: unbekannte Endung. Möglich sind %2.</source>
        <translation>The chart cannot be saved as &quot;%1&quot;: unknown ending. Possible are %2.</translation>
    </message>
</context>
<context>
    <name>TBenchWindow</name>
    <message>
        <source>Start</source>
        <translation>Start</translation>
    </message>
    <message>
        <source>Stop</source>
        <translation>Stop</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>Diagramm</source>
        <translation>Chart</translation>
    </message>
    <message>
        <source>Ergebnisse speichern</source>
        <translation>Save results</translation>
    </message>
    <message>
        <source>Textdokument (*.txt)</source>
        <translation>Text document (*.txt)</translation>
    </message>
</context>
<context>
    <name>TDataTableWindow</name>
    <message>
        <source>Objekt</source>
        <translation>Body</translation>
    </message>
    <message>
        <source>Masse</source>
        <translation>Mass</translation>
    </message>
    <message>
        <source>Durchmesser</source>
        <translation>Diameter</translation>
    </message>
    <message>
        <source>Position X / Y</source>
        <translation>Position X / Y</translation>
    </message>
    <message>
        <source>Geschw. X / Y</source>
        <translation>Velocity X / Y</translation>
    </message>
    <message>
        <source>Datentabelle</source>
        <translation>Data table</translation>
    </message>
</context>
<context>
    <name>TEnergyChartWindow</name>
    <message>
        <source>Kelvara - Energieverlauf</source>
        <translation>Kelvara - Energy</translation>
    </message>
    <message>
        <source>Tage seit dem Bezugspunkt</source>
        <translation>Days since the reference point</translation>
    </message>
    <message>
        <source>|Energieänderung (relativ)|</source>
        <translation>|Energy change (relative)|</translation>
    </message>
    <message>
        <source>Anzahl Objekte</source>
        <translation>Bodies</translation>
    </message>
    <message>
        <source>Energieänderung (relativ)</source>
        <translation>Energy change (relative)</translation>
    </message>
    <message>
        <source>Speichern</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>Der Energieverlauf kann nur als .png, .svg oder .csv gespeichert werden.</source>
        <translation>The energy chart can only be saved as .png, .svg or .csv.</translation>
    </message>
    <message>
        <source>&quot;%1&quot; konnte nicht geschrieben werden: %2</source>
        <translation>&quot;%1&quot; could not be written: %2</translation>
    </message>
    <message>
        <source>Energieverlauf speichern</source>
        <translation>Save the energy chart</translation>
    </message>
    <message>
        <source>PNG-Bild (*.png);;SVG-Grafik (*.svg);;CSV-Tabelle (*.csv)</source>
        <translation>PNG picture (*.png);;SVG graphic (*.svg);;CSV table (*.csv)</translation>
    </message>
</context>
<context>
    <name>TKeyHelpWindow</name>
    <message>
        <source>Leertaste</source>
        <translation>Space</translation>
    </message>
    <message>
        <source>Starten, oder anhalten, wenn es läuft</source>
        <translation>Run, or pause when running</translation>
    </message>
    <message>
        <source>R</source>
        <translation>R</translation>
    </message>
    <message>
        <source>Zurücksetzen (wie der Knopf)</source>
        <translation>Reset (as the button)</translation>
    </message>
    <message>
        <source>Strg+O / Strg+S</source>
        <translation>Ctrl+O / Ctrl+S</translation>
    </message>
    <message>
        <source>Öffnen / Speichern</source>
        <translation>Open / save</translation>
    </message>
    <message>
        <source>+ / −</source>
        <translation>+ / −</translation>
    </message>
    <message>
        <source>Größerer / kleinerer Zeitschritt</source>
        <translation>Larger / smaller time step</translation>
    </message>
    <message>
        <source>Bild auf / Bild ab</source>
        <translation>Page Up / Page Down</translation>
    </message>
    <message>
        <source>Um eine Stufe des Mausrads hinein- / herauszoomen</source>
        <translation>Zoom in / out by one wheel notch</translation>
    </message>
    <message>
        <source>Pfeiltasten</source>
        <translation>Arrow keys</translation>
    </message>
    <message>
        <source>Die Ansicht um 40 Pixel in diese Richtung verschieben</source>
        <translation>Pan the view by 40 pixels, looking that way</translation>
    </message>
    <message>
        <source>F</source>
        <translation>F</translation>
    </message>
    <message>
        <source>Ansicht an alle Objekte anpassen</source>
        <translation>Fit the view to all bodies</translation>
    </message>
    <message>
        <source>C</source>
        <translation>C</translation>
    </message>
    <message>
        <source>Ansicht auf das ausgewählte Objekt zentrieren</source>
        <translation>Centre the view on the selected body</translation>
    </message>
    <message>
        <source>Entf</source>
        <translation>Del</translation>
    </message>
    <message>
        <source>Ausgewähltes Objekt löschen</source>
        <translation>Delete the selected body</translation>
    </message>
    <message>
        <source>Strg+Z / Strg+Umschalt+Z</source>
        <translation>Ctrl+Z / Ctrl+Shift+Z</translation>
    </message>
    <message>
        <source>Rückgängig / Wiederherstellen</source>
        <translation>Undo / redo</translation>
    </message>
    <message>
        <source>Esc</source>
        <translation>Esc</translation>
    </message>
    <message>
        <source>Einwerfen beenden</source>
        <translation>Leave throw-in mode</translation>
    </message>
    <message>
        <source>P</source>
        <translation>P</translation>
    </message>
    <message>
        <source>Ansicht als PNG-Bild speichern</source>
        <translation>Save the view as a PNG picture</translation>
    </message>
    <message>
        <source>V</source>
        <translation>V</translation>
    </message>
    <message>
        <source>Video der Ansicht aufnehmen / Aufnahme beenden</source>
        <translation>Record a video of the view / stop recording</translation>
    </message>
    <message>
        <source>F1</source>
        <translation>F1</translation>
    </message>
    <message>
        <source>Diese Übersicht</source>
        <translation>This list</translation>
    </message>
    <message>
        <source>Strg+Q</source>
        <translation>Ctrl+Q</translation>
    </message>
    <message>
        <source>Beenden</source>
        <translation>Quit</translation>
    </message>
    <message>
        <source>Ziehen</source>
        <translation>Drag</translation>
    </message>
    <message>
        <source>Ansicht verschieben; beim Einwerfen ein Objekt mit dem Zug als Geschwindigkeit einwerfen</source>
        <translation>Pan the view; when throwing in, throw a body in with the drag as its velocity</translation>
    </message>
    <message>
        <source>Mausrad</source>
        <translation>Mouse wheel</translation>
    </message>
    <message>
        <source>Um die Mitte der Ansicht zoomen</source>
        <translation>Zoom around the middle of the view</translation>
    </message>
    <message>
        <source>Klick</source>
        <translation>Click</translation>
    </message>
    <message>
        <source>Nächstes Objekt auswählen; die Ansicht folgt ihm</source>
        <translation>Select the nearest body; the view follows it</translation>
    </message>
    <message>
        <source>Tasten und Maus</source>
        <translation>Keys and mouse</translation>
    </message>
    <message>
        <source>Taste</source>
        <translation>Key</translation>
    </message>
    <message>
        <source>Wirkung</source>
        <translation>Does</translation>
    </message>
    <message>
        <source>E</source>
        <translation>E</translation>
    </message>
    <message>
        <source>Energieverlauf seit dem Bezugspunkt zeigen</source>
        <translation>Show the energy since the reference point</translation>
    </message>
    <message>
        <source>Umschalt+P</source>
        <translation>Shift+P</translation>
    </message>
    <message>
        <source>Ansicht als PNG-Bild in einer gewählten Größe speichern</source>
        <translation>Save the view as a PNG picture of a chosen size</translation>
    </message>
</context>
<context>
    <name>TSessionAutosave</name>
    <message>
        <source>Letzte Sitzung wiederherstellen?</source>
        <translation>Restore the last session?</translation>
    </message>
    <message>
        <source>Ja</source>
        <translation>Yes</translation>
    </message>
    <message>
        <source>Nein</source>
        <translation>No</translation>
    </message>
</context>
<context>
    <name>TSettingsWindow</name>
    <message>
        <source>Die Toleranz muss größer als 0 sein!</source>
        <translation>The tolerance must be greater than 0!</translation>
    </message>
    <message>
        <source>θ muss größer als 0 und höchstens 1 sein!</source>
        <translation>θ must be greater than 0 and at most 1!</translation>
    </message>
    <message>
        <source>Drei Sterne auf einer Acht</source>
        <comment>example scenario</comment>
        <translation>Three stars on a figure eight</translation>
    </message>
    <message>
        <source>Planet um einen Doppelstern</source>
        <comment>example scenario</comment>
        <translation>A planet around a binary star</translation>
    </message>
    <message>
        <source>Erde, Mond und Satellit</source>
        <comment>example scenario</comment>
        <translation>Earth, Moon and satellite</translation>
    </message>
    <message>
        <source>Zwei Galaxien, 2000 Sterne</source>
        <comment>example scenario</comment>
        <translation>Two galaxies, 2000 stars</translation>
    </message>
    <message>
        <source>Zwei Galaxien, 20000 Sterne</source>
        <comment>example scenario</comment>
        <translation>Two galaxies, 20000 stars</translation>
    </message>
    <message>
        <source>Ring um einen Planeten</source>
        <comment>example scenario</comment>
        <translation>A ring around a planet</translation>
    </message>
    <message>
        <source>Pythagoreisches Dreikörperproblem</source>
        <comment>example scenario</comment>
        <translation>The Pythagorean three-body problem</translation>
    </message>
    <message>
        <source>Jupiters Trojaner</source>
        <comment>example scenario</comment>
        <translation>Jupiter&apos;s Trojans</translation>
    </message>
    <message>
        <source>Einstellungen</source>
        <translation>Settings</translation>
    </message>
    <message>
        <source>Darstellung</source>
        <translation>Display</translation>
    </message>
    <message>
        <source>Objekte</source>
        <translation>Bodies</translation>
    </message>
    <message>
        <source>Threads</source>
        <translation>Threads</translation>
    </message>
    <message>
        <source>Genauigkeit</source>
        <translation>Time step</translation>
    </message>
    <message>
        <source>Zoomfaktor Durchmesser:</source>
        <translation>Diameter zoom factor:</translation>
    </message>
    <message>
        <source>Anzahl Objekte anzeigen</source>
        <translation>Show number of bodies</translation>
    </message>
    <message>
        <source>Genauigkeit anzeigen</source>
        <translation>Show time step</translation>
    </message>
    <message>
        <source>Berechnungen/sec anzeigen</source>
        <translation>Show steps/sec</translation>
    </message>
    <message>
        <source>Zeitüberbrückung anzeigen</source>
        <translation>Show time bridged</translation>
    </message>
    <message>
        <source>vergangene Tage anzeigen</source>
        <translation>Show days elapsed</translation>
    </message>
    <message>
        <source>Objektnamen anzeigen</source>
        <translation>Show body names</translation>
    </message>
    <message>
        <source>Anzahl Threads anzeigen</source>
        <translation>Show number of threads</translation>
    </message>
    <message>
        <source>Objektdetails anzeigen</source>
        <translation>Show body details</translation>
    </message>
    <message>
        <source>Erhaltungsgrößen anzeigen</source>
        <translation>Show conserved quantities</translation>
    </message>
    <message>
        <source>Bahnen anzeigen</source>
        <translation>Show trails</translation>
    </message>
    <message>
        <source>aktuelles System bearbeiten:</source>
        <translation>edit current system:</translation>
    </message>
    <message>
        <source>Name:</source>
        <translation>Name:</translation>
    </message>
    <message>
        <source>Masse</source>
        <comment>the name a new body gets</comment>
        <translation>Body</translation>
    </message>
    <message>
        <source>Masse:</source>
        <translation>Mass:</translation>
    </message>
    <message>
        <source>Durchmesser:</source>
        <translation>Diameter:</translation>
    </message>
    <message>
        <source>Einwerfen</source>
        <translation>Throw in</translation>
    </message>
    <message>
        <source>Löschen</source>
        <translation>Delete</translation>
    </message>
    <message>
        <source>neues System erzeugen:</source>
        <translation>create new system:</translation>
    </message>
    <message>
        <source>Sonnensystem</source>
        <translation>Solar system</translation>
    </message>
    <message>
        <source>Masse (von-bis):</source>
        <translation>Mass (from-to):</translation>
    </message>
    <message>
        <source>Durchm.(von-bis):</source>
        <translation>Diam.(from-to):</translation>
    </message>
    <message>
        <source>Abstand:</source>
        <translation>Spacing:</translation>
    </message>
    <message>
        <source>Impuls:</source>
        <translation>Impulse:</translation>
    </message>
    <message>
        <source>Anzahl:</source>
        <translation>Count:</translation>
    </message>
    <message>
        <source>Würfel aus Eigenschaften</source>
        <translation>Lattice from properties</translation>
    </message>
    <message>
        <source>Spirale aus Eigenschaften</source>
        <translation>Spiral from properties</translation>
    </message>
    <message>
        <source>Singlecore optimiert</source>
        <translation>Single core optimised</translation>
    </message>
    <message>
        <source>Beispiele:</source>
        <translation>Examples:</translation>
    </message>
    <message>
        <source>Beispiel wählen</source>
        <translation>Choose an example</translation>
    </message>
    <message>
        <source>Mehrere Threads lohnen sich erst ab einigen hundert Objekten. Bei wenigen Objekten rechnet ein Thread mit &quot;Singlecore optimiert&quot; am schnellsten.</source>
        <translation>Several threads pay off only from a few hundred bodies on. With few bodies, one thread with &quot;Single core optimised&quot; is fastest.</translation>
    </message>
    <message>
        <source>Zeit pro Berechnung konstant halten</source>
        <translation>Keep time per step constant</translation>
    </message>
    <message>
        <source>Zeit pro Sekunde konstant halten</source>
        <translation>Keep time per second constant</translation>
    </message>
    <message>
        <source>s/Berechnung</source>
        <translation>s/step</translation>
    </message>
    <message>
        <source>aktualisieren</source>
        <translation>apply</translation>
    </message>
    <message>
        <source>Bearbeiten</source>
        <translation>Edit</translation>
    </message>
    <message>
        <source>h/Sekunde</source>
        <translation>h/second</translation>
    </message>
    <message>
        <source>Fehler: Objekt nicht mehr vorhanden</source>
        <translation>Error: body no longer exists</translation>
    </message>
    <message>
        <source>Die Anzahl muss zwischen 0 und 65535 liegen!</source>
        <translation>The count must be between 0 and 65535!</translation>
    </message>
    <message>
        <source>Verfahren:</source>
        <translation>Method:</translation>
    </message>
    <message>
        <source>Toleranz:</source>
        <translation>Tolerance:</translation>
    </message>
    <message>
        <source>Kräfte:</source>
        <translation>Forces:</translation>
    </message>
    <message>
        <source>θ:</source>
        <translation>θ:</translation>
    </message>
    <message>
        <source>Glättungslänge (m):</source>
        <translation>Softening length (m):</translation>
    </message>
</context>
<context>
    <name>TSimulatorWindow</name>
    <message>
        <source>Start</source>
        <translation>Start</translation>
    </message>
    <message>
        <source>Pause</source>
        <translation>Pause</translation>
    </message>
    <message>
        <source>Zurücksetzen</source>
        <translation>Reset</translation>
    </message>
    <message>
        <source>Langsamer</source>
        <translation>Slower</translation>
    </message>
    <message>
        <source>Schneller</source>
        <translation>Faster</translation>
    </message>
    <message>
        <source>Öffnen</source>
        <translation>Open</translation>
    </message>
    <message>
        <source>Speichern</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>Einstellungen</source>
        <translation>Settings</translation>
    </message>
    <message>
        <source>Datentabelle</source>
        <translation>Data table</translation>
    </message>
    <message>
        <source>Info</source>
        <translation>About</translation>
    </message>
    <message>
        <source>GSystem-XML-File (*.xgs)</source>
        <translation>GSystem-XML-File (*.xgs)</translation>
    </message>
    <message>
        <source>Szenario öffnen</source>
        <translation>Open scenario</translation>
    </message>
    <message>
        <source>Szenario speichern</source>
        <translation>Save scenario</translation>
    </message>
    <message>
        <source>Kelvara (pausiert)</source>
        <translation>Kelvara (paused)</translation>
    </message>
    <message>
        <source>Kelvara Gravitationssimulator</source>
        <translation>Kelvara gravity simulator</translation>
    </message>
    <message>
        <source>Version 0.1.0 auf Windows 64 Bit</source>
        <translation>Version 0.1.0 on Windows 64 bit</translation>
    </message>
    <message>
        <source>Copyright (c) die Kelvara-Entwickler</source>
        <translation>Copyright (c) the Kelvara developers</translation>
    </message>
    <message>
        <source>Kontakt: Fehler und Wünsche bitte beim Kelvara-Projekt melden</source>
        <translation>Contact: please report bugs and wishes to the Kelvara project</translation>
    </message>
    <message>
        <source>Über Kelvara</source>
        <translation>About Kelvara</translation>
    </message>
    <message>
        <source>Neue Masse konnte nicht hinzugefügt werden!</source>
        <translation>The new body could not be added!</translation>
    </message>
    <message>
        <source>Aufnahme läuft: %1 Bilder, %2 ausgelassen</source>
        <translation>Recording: %1 frames, %2 left out</translation>
    </message>
    <message>
        <source>Video gespeichert: %1 Bilder, %2 ausgelassen</source>
        <translation>Video saved: %1 frames, %2 left out</translation>
    </message>
    <message>
        <source>Bild speichern</source>
        <translation>Save picture</translation>
    </message>
    <message>
        <source>Kelvara.png</source>
        <translation>Kelvara.png</translation>
    </message>
    <message>
        <source>PNG-Bilder (*.png)</source>
        <translation>PNG pictures (*.png)</translation>
    </message>
    <message>
        <source>Video aufnehmen</source>
        <translation>Record video</translation>
    </message>
    <message>
        <source>Kelvara</source>
        <translation>Kelvara</translation>
    </message>
    <message>
        <source>Videos (*%1)</source>
        <translation>Videos (*%1)</translation>
    </message>
    <message>
        <source>Größe in Pixeln (Breite x Höhe):</source>
        <translation>Size in pixels (width x height):</translation>
    </message>
    <message>
        <source>&quot;%1&quot; ist keine Größe: Breite x Höhe, je 1 bis 16384 Pixel.</source>
        <translation>"%1" is not a size: width x height, each 1 to 16384 pixels.</translation>
    </message>
</context>
</TS>
