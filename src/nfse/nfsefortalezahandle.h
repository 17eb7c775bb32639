#pragma once

#include <QByteArray>
#include <QString>

// Fortaleza's answers read back: the NFS-e number of an answer and the
// message of a cancel request's answer, by the XML parser (the first element
// of that local name, whatever its prefix).
class TNFSeFortalezaHandle final {
public:
    TNFSeFortalezaHandle() = delete;

    // Empty when the answer has no such element or is not XML.
    static QString ExtraiNumeroNFSe(const QByteArray& resposta);
    static QString ExtraiMensagem(const QByteArray& resposta);
};
