#pragma once

#include <QString>

// The printer settings a cheque layout keeps at the root of its XML.
struct TConfigLayoutCheque {
    bool Matricial = false;
    int ChequesPorPagina = 0;
    double AlturaCheque = 0;
    double LarguraCheque = 0;
    double LinhasMargem = 0;
    QString PortaCheque;
    int ModeloImpressora = 0;
};

// What a layout file brings: the layout's XML and the row it came from.
struct TLayoutChequeArquivo {
    QString Xml;
    QString Descricao;
    QString Grupo;
    QString Chave;
};

// Cheque layouts as rows of group "CHEQUE": their printer settings, the key a
// row takes when saved, and the "*.ch" files they are exported to.
namespace layoutcheque {

inline const QString kGrupo = QStringLiteral("CHEQUE");

// The layout's XML with the settings written at its root.
QString AplicaConfig(const QString& xml, const TConfigLayoutCheque& config);
// The settings the XML holds; missing ones read as empty, 0 or false.
TConfigLayoutCheque LeConfig(const QString& xml);
// A new row takes the identifier of the editor's document; an existing row
// keeps its key, whatever file was imported into it.
QString ChaveAoGravar(bool novo, const QString& chaveAtual, const QString& idDocumento);
// Writes the file (under a temporary name, renamed when complete).
void Exporta(const QString& arquivo, const QString& xml, const QString& descricao, const QString& grupo,
             const QString& chave);
TLayoutChequeArquivo Importa(const QString& arquivo);

} // namespace layoutcheque
