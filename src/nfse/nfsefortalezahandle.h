#pragma once

#include "nfsehandle.h"

#include <QByteArray>
#include <QString>

class TNFSeDataSet;

// Fortaleza's RPS, filled field by field into the lote data set instead of a
// batch file; and the city's answers read back: the NFS-e number of an
// answer and the message of a cancel request's answer, by the XML parser
// (the first element of that local name, whatever its prefix).
class TNFSeFortalezaHandle final : public TNFSeHandle {
public:
    // The lote XML; empty, after a message, when the note has no RPS data.
    static QByteArray GerarXml(TNFSeDataSet& dataSet, int pedidoNota);
    static const QString MsgNotaNaoEncontrada;

    // Empty when the answer has no such element or is not XML.
    static QString ExtraiNumeroNFSe(const QByteArray& resposta);
    static QString ExtraiMensagem(const QByteArray& resposta);
};
