#pragma once

#include <QString>
#include <QStringList>

// The contract document made from a word-processor template: the merge
// fields, each a name between "%" signs, replaced by their values inside a
// .docx (Office Open XML, ECMA-376) or .odt (OpenDocument 1.2 text) package.
// Both are zip archives of XML parts: the text of a paragraph may be cut into
// runs anywhere, so a field is found in the paragraph's joined text and its
// value written into the run where it starts. The old binary .doc format is
// refused.
class TMesclaDocumento final {
public:
    TMesclaDocumento() = delete;

    // Opcoes bit 0: every occurrence (else only the first of each field);
    // bit 1: the name's case must match. Answers how many fields were replaced.
    // Refuses, with the reason, a file that is no .docx or .odt package, too
    // large or whose parts are not well-formed XML; the file is then unchanged.
    static int SubstituiCampos(const QString& arquivo, const QStringList& nomes, const QStringList& valores,
                               int opcoes);

    // Whether the file name ends in a merge format we write (.docx or .odt).
    static bool FormatoAceito(const QString& arquivo);

    static const QString MsgFormatoDoc;
    static const QString MsgFormatoDesconhecido;
    static const QString MsgArquivoInvalido;
};
