// The XML layer under the settings file: which texts it reads (judged against xmllint), how it
// writes what it read, and the current-element operations.

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "file_bytes.h"
#include "log_capture.h"
#include "ofParameter.h"
#include "ofXml.h"
#include "standard_streams_capture.h"
#include "temp_folder.h"
#include "xmllint.h"

TEST(SettingsXml, ReadsExactlyWhatTheReferenceParserReads) {
    const std::vector<std::string> texts = {
        // well-formed
        "<a/>",
        "<a>x</a>",
        "\xEF\xBB\xBF<a/>",
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<a/>",
        "<?xml version='1.0' standalone='yes'?><a/>",
        "<!-- before --><?pi data?>\n<a/>\n<!-- after -->",
        "<a b='1' c=\"&lt;&amp;&gt;&quot;&apos;\">&#65;&#x42;&#x1F600;<![CDATA[<&>]]></a>",
        "<a >x</a >",
        "<ns:a xmlns:ns=\"u\"><ns:b/></ns:a>",
        "<\xC3\xA9t\xC3\xA9>\xE2\x82\xAC</\xC3\xA9t\xC3\xA9>",
        "<a><!----><?x-y?></a>",
        "<!DOCTYPE a SYSTEM \"a.dtd\"><a/>",
        "<!-- c --><!DOCTYPE a PUBLIC '-//x//y' 'a.dtd' ><a/>",
        "<a>]]</a>",
        "<a>\t\n </a>",
        // not well-formed
        "",
        "   ",
        "x",
        "<a>",
        "</a>",
        "<a></b>",
        "<a/><b/>",
        "<a/>\n<",
        "<a/>x",
        "x<a/>",
        "<1a/>",
        "<-a/>",
        "<a b='1' b='2'/>",
        "<a b=\"<\"/>",
        "<a b=1/>",
        "<a>&foo;</a>",
        "<a>& x</a>",
        "<a>&#0;</a>",
        "<a>&#xD800;</a>",
        "<a>&#x110000;</a>",
        "<a>&#;</a>",
        "<a>&#x;</a>",
        "<a>&#12a;</a>",
        "<a>]]></a>",
        "<a><!-- x -- y --></a>",
        "<a><!-- x ---></a>",
        "<a>\x01</a>",
        "<a>\xFF</a>",
        "<a>\xC0\x80</a>",
        "\xEF\xBB\xBF\xEF\xBB\xBF<a/>",
        "<a>\xED\xA0\x80</a>",
        "<a/><?xml version='1.0'?>",
        " <?xml version='1.0'?><a/>",
        "<?xml?><a/>",
        "<?xml encoding='UTF-8'?><a/>",
        "<?XmL x?><a/>",
        "<a/><!DOCTYPE a>",
        "<!DOCTYPE a junk><a/>",
        "<!DOCTYPE a SYSTEM><a/>",
        "<!DOCTYPE a PUBLIC \"{}\" \"a.dtd\"><a/>",
        "<!DOCTYPE a><!DOCTYPE a><a/>",
        "<![CDATA[x]]><a/>",
        "<a><![CDATA[x]></a>",
        "<a b='x'c='y'/>",
        "<a/ >",
        "< a/>",
    };
    TempFolder temp;
    for (const auto& text : texts) {
        const std::string file = temp.path("case.xml");
        writeBytes(file, text);
        ofXml xml;
        LogCapture cap;
        EXPECT_EQ(xml.loadFromBuffer(text), xmllintAccepts(file)) << '"' << text << '"';
    }
}

TEST(SettingsXml, RefusesWhatASaveCouldNotKeep) {
    // Well-formed for xmllint, but the document type that declares (or would declare) an entity is
    // not written back, so a save would lose the reference or write a broken file; and xmllint stops
    // at a NUL byte, so a save would drop what follows it.
    const struct {
        std::string text;
        const char* why;
    } cases[] = {
        {"<!DOCTYPE a [<!ENTITY e \"x\">]><a>&e;</a>", "Entity 'e'"},
        {"<!DOCTYPE a [<!ENTITY e \"x\">]><a b=\"&e;\"/>", "Entity 'e'"},
        {"<!DOCTYPE a SYSTEM \"a.dtd\"><a>&e;</a>", "Entity 'e'"},
        {"<!DOCTYPE a SYSTEM \"a.dtd\"><a b=\"&e;\"/>", "Entity 'e'"},
        {"<!DOCTYPE a [<!ENTITY e SYSTEM \"/etc/hostname\">]><a>&e;</a>", "Entity 'e'"},
        {"<!DOCTYPE a [<!ENTITY e \"x\">]><a xmlns:p=\"u&e;\"/>", "Entity 'e'"},
        {std::string("<a/>\n\0<b/>", 10), "line 2, column 1: Char 0x0"},
    };
    TempFolder temp;
    for (const auto& c : cases) {
        writeBytes(temp.path("case.xml"), c.text);
        EXPECT_TRUE(xmllintAccepts(temp.path("case.xml"))) << c.text;
        ofXml xml;
        LogCapture cap;
        EXPECT_FALSE(xml.loadFromBuffer(c.text)) << c.text;
        EXPECT_EQ(cap.stderrText().rfind("[error  ] ofXml: loadFromBuffer(): DOM ERROR: ", 0), 0u) << cap.stderrText();
        EXPECT_NE(cap.stderrText().find(c.why), std::string::npos) << cap.stderrText();
        EXPECT_FALSE(xml.hasRoot());
    }
    // A declaration that nothing refers to does no harm.
    ofXml xml;
    EXPECT_TRUE(xml.loadFromBuffer("<!DOCTYPE a [<!ENTITY e \"x\">]><a/>"));
    EXPECT_EQ(xml.toString(), "<a/>\r\n");
}

TEST(SettingsXml, HostileDocumentsAreRefusedQuietly) {
    std::string bomb = "<!DOCTYPE a [<!ENTITY e0 \"lollollollollollollollollollol\">";
    for (int i = 1; i < 10; ++i) {
        bomb += "<!ENTITY e" + std::to_string(i) + " \"";
        for (int k = 0; k < 10; ++k) bomb += "&e" + std::to_string(i - 1) + ";";
        bomb += "\">";
    }
    bomb += "]><a>&e9;</a>";
    std::string deep;
    for (int i = 0; i < 100000; ++i) deep += "<a>";
    for (int i = 0; i < 100000; ++i) deep += "</a>";
    std::string nested;  // as deep as libxml2 reads by default
    for (int i = 0; i < 256; ++i) nested += "<a>";
    for (int i = 0; i < 256; ++i) nested += "</a>";

    // libxml2 reports each problem through its own error channels; nothing of it reaches the
    // process's standard error but the one log line.
    std::vector<bool> read;
    std::string logged, written;
    StandardStreamsCapture streams;
    {
        LogCapture cap;
        ofXml xml;
        for (const std::string& text : {bomb, deep, std::string("<a>\xC3(</a>"),
                                        std::string("<?xml version='1.0' encoding='no-such-encoding'?><a/>"), nested}) {
            read.push_back(xml.loadFromBuffer(text));
        }
        written = xml.toString();
        logged = cap.stderrText();
    }
    EXPECT_EQ(streams.stderrText(), "");
    EXPECT_EQ(read, std::vector<bool>({false, false, false, false, true}));
    std::string layout;  // one tag a line, each indented by its depth
    for (int i = 0; i < 255; ++i) layout += std::string(i, '\t') + "<a>\r\n";
    layout += std::string(255, '\t') + "<a/>\r\n";
    for (int i = 254; i >= 0; --i) layout += std::string(i, '\t') + "</a>\r\n";
    EXPECT_EQ(written, layout);
    std::istringstream lines(logged);
    int count = 0;
    for (std::string line; std::getline(lines, line); ++count) {
        EXPECT_EQ(line.rfind("[error  ] ofXml: loadFromBuffer(): DOM ERROR: line ", 0), 0u) << line;
    }
    EXPECT_EQ(count, 4) << logged;
}

TEST(SettingsXml, WritesBackWhatItReadAndStaysStable) {
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        // Line ends become CR LF; white space stays as read.
        {"<a>\n  <b>1</b>\n</a>", "<a>\r\n  <b>1</b>\r\n</a>\r\n"},
        // Without white space the layout rule indents.
        {"<a><b>1</b><c><d/></c></a>", "<a>\r\n\t<b>1</b>\r\n\t<c>\r\n\t\t<d/>\r\n\t</c>\r\n</a>\r\n"},
        // Declarations and document types are dropped; top-level comments keep a line each.
        {"<?xml version=\"1.0\"?>\n<!DOCTYPE a>\n<!--c--><a/><?p q?>", "<!--c-->\r\n<a/>\r\n<?p q?>\r\n"},
        // References come back as entities where needed, attributes keep their white space.
        {"<a t='&#9;&#10;&#13;x'>&#65;&#13;&apos;\xE2\x82\xAC</a>",
         "<a t=\"&#9;&#10;&#13;x\">A&#13;&apos;\xE2\x82\xAC</a>\r\n"},
        // Namespace declarations come first; prefixes stay.
        {"<a x='1' xmlns:p='u' p:y='2'><p:b/></a>", "<a xmlns:p=\"u\" x=\"1\" p:y=\"2\">\r\n\t<p:b/>\r\n</a>\r\n"},
        {"<a xmlns:p='x&amp;y&#38;z&lt;'/>", "<a xmlns:p=\"x&amp;y&amp;z&lt;\"/>\r\n"},
        // A file in another encoding is written in UTF-8, without the declaration that named it.
        {"<?xml version='1.0' encoding='ISO-8859-1'?><a>\xE9</a>", "<a>\xC3\xA9</a>\r\n"},
        // Comments, processing instructions and CDATA keep their text.
        {"<a><!-- one\ntwo --><?go now?><![CDATA[x\n<y>]]></a>",
         "<a>\r\n\t<!-- one\r\ntwo -->\r\n\t<?go now?><![CDATA[x\r\n<y>]]></a>\r\n"},
        {"<a></a>", "<a/>\r\n"},
    };
    TempFolder temp;
    for (const auto& c : cases) {
        ofXml xml;
        ASSERT_TRUE(xml.loadFromBuffer(c.in)) << c.in;
        const std::string written = xml.toString();
        EXPECT_EQ(written, c.out) << c.in;
        ofXml again;
        ASSERT_TRUE(again.loadFromBuffer(written));
        EXPECT_EQ(again.toString(), written);
        writeBytes(temp.path("w.xml"), written);
        EXPECT_TRUE(xmllintAccepts(temp.path("w.xml"))) << written;
    }
}

// What a save writes must load again: the writer indents, so a compact document can grow past the size a
// load takes. Such a document is not written, and the file that is there keeps its bytes.
TEST(SettingsXml, ASaveThatALoadWouldRefuseIsNotWritten) {
    const std::string before = "<a>old</a>\r\n";
    const struct {
        std::size_t textBytes;
        bool saved;
    } cases[] = {
        {ofXml::kMaxFileBytes - 20, true},  // "<a>" + text + "</a>\r\n" is 9 bytes more: within the limit
        {ofXml::kMaxFileBytes - 9, true},   // exactly at the limit
        {ofXml::kMaxFileBytes - 8, false},  // one byte over
    };
    for (const auto& c : cases) {
        TempFolder temp;
        const std::string path = temp.path("settings.xml");
        writeBytes(path, before);
        ofXml xml;
        ASSERT_TRUE(xml.loadFromBuffer("<a>" + std::string(c.textBytes, 'x') + "</a>"));
        const std::size_t size = xml.toString().size();
        LogCapture log;
        EXPECT_EQ(xml.save(path), c.saved) << size;
        if (c.saved) {
            EXPECT_EQ(log.stderrText(), "") << size;
            ofXml again;
            EXPECT_TRUE(again.load(path)) << size;
            EXPECT_TRUE(readBytes(path) == xml.toString()) << size;
        } else {
            EXPECT_EQ(log.stderrText(), "[error  ] ofXml: save(): \"" + path + "\" would be " + std::to_string(size) +
                                            " bytes, more than the 65536 bytes a settings file may hold: not "
                                            "saved; the file stays as it is\n");
            EXPECT_EQ(readBytes(path), before);  // short, so a failure shows it whole
        }
    }
}

TEST(SettingsXml, ValuesTheProgramSetsAreWrittenWellFormed) {
    ofXml xml;
    ASSERT_TRUE(xml.addChild("root"));
    EXPECT_TRUE(xml.setValue("text", "a\x01" "b\xFF" "c"));  // characters XML cannot hold
    ASSERT_TRUE(xml.loadFromBuffer(xml.toString()));
    EXPECT_EQ(xml.getValue("text"), "a\xEF\xBF\xBD" "b\xEF\xBF\xBD" "c");

    ASSERT_TRUE(xml.loadFromBuffer("<root><c><![CDATA[old]]></c></root>"));
    EXPECT_TRUE(xml.setValue("c", "x]]>y"));
    TempFolder temp;
    writeBytes(temp.path("c.xml"), xml.toString());
    EXPECT_TRUE(xmllintAccepts(temp.path("c.xml"))) << xml.toString();
    ASSERT_TRUE(xml.loadFromBuffer(xml.toString()));
    EXPECT_EQ(xml.getValue("c"), "x]]>y");

    LogCapture cap;
    EXPECT_FALSE(xml.addChild("1bad"));
    EXPECT_FALSE(xml.addChild(""));
    EXPECT_FALSE(xml.setValue("a b", "1"));
    ofParameterGroup group("Parameters");
    ofParameter<int> good("Good", 1), bad("1st", 2);
    group.add(bad, good);
    ofXml fresh;
    fresh.serialize(group);
    EXPECT_EQ(cap.stderrText(),
              "[error  ] ofXml: addChild(): \"1bad\" is no valid element name\n"
              "[error  ] ofXml: addChild(): \"\" is no valid element name\n"
              "[error  ] ofXml: serialize(): \"1st\" makes no valid element name; not written\n");
    EXPECT_EQ(fresh.toString(), "<Parameters>\r\n\t<Good>1</Good>\r\n</Parameters>\r\n");
}

TEST(SettingsXml, CurrentElementOperations) {
    ofXml xml;
    LogCapture cap;
    EXPECT_FALSE(xml.hasRoot());
    EXPECT_EQ(xml.getName(), "");
    EXPECT_FALSE(xml.setTo("a"));
    EXPECT_EQ(cap.stdoutText(), "[warning] ofXml: setTo(): empty document\n");

    ASSERT_TRUE(xml.loadFromBuffer("<a><b>1<c>2</c>3</b><b>second</b><f><g/>t</f></a>"));
    EXPECT_EQ(xml.getName(), "a");
    EXPECT_TRUE(xml.hasElement("a"));  // the root names itself
    EXPECT_TRUE(xml.hasElement("b"));
    EXPECT_FALSE(xml.hasElement("c"));
    EXPECT_EQ(xml.getValue("b"), "123");  // all the text inside the first match
    EXPECT_TRUE(xml.setTo("b"));
    EXPECT_EQ(xml.getValue(), "123");
    EXPECT_TRUE(xml.setValue("c", "9"));  // first child is text: replaced
    EXPECT_TRUE(xml.setToParent());
    EXPECT_FALSE(xml.setToParent());  // the root has no parent element
    EXPECT_EQ(xml.getName(), "a");

    // An element whose first child is not text keeps its content; a new leaf goes last.
    EXPECT_TRUE(xml.setValue("f", "7"));
    EXPECT_TRUE(xml.setValue("d", "4"));
    EXPECT_TRUE(xml.setValue("e", "5"));
    EXPECT_EQ(xml.toString(),
              "<a>\r\n\t<b>1<c>9</c>3</b>\r\n\t<b>second</b>\r\n\t<f>\r\n\t\t<g/>t</f>\r\n\t<d>4</d>\r\n\t<e>5</e>"
              "\r\n</a>\r\n");

    LogCapture missing;
    EXPECT_FALSE(xml.setTo("zz"));
    EXPECT_EQ(missing.stdoutText(), "[warning] ofXml: setCurrentElement(): passed invalid path \"zz\"\n");
    EXPECT_EQ(xml.getName(), "a");
}
