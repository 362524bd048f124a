// Owning handles for the libxml2 objects of the scenario reader, so that every
// way out of it, exceptions included, releases them.
#pragma once

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <memory>

struct TXmlDocFree {
    void operator()(xmlDoc* Doc) const { xmlFreeDoc(Doc); }
};
struct TXmlParserFree {
    void operator()(xmlParserCtxt* Parser) const { xmlFreeParserCtxt(Parser); }
};
struct TXmlCharFree {
    void operator()(xmlChar* Text) const { xmlFree(Text); }
};

using TXmlDoc = std::unique_ptr<xmlDoc, TXmlDocFree>;
using TXmlParser = std::unique_ptr<xmlParserCtxt, TXmlParserFree>;
using TXmlText = std::unique_ptr<xmlChar, TXmlCharFree>;
