#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

#include <memory>

class TKxDataSet;

// The file of the period's notes for the state consumer-invoice programme:
// pipe-separated records 10 (header), 20 (note), 30 (item), 40 (totals),
// 50 (transport), 60 (additional information) and 90 (counts). One handle
// serves one export.
class TExportacaoNFPHandle final {
public:
    TExportacaoNFPHandle();
    ~TExportacaoNFPHandle();
    TExportacaoNFPHandle(const TExportacaoNFPHandle&) = delete;
    TExportacaoNFPHandle& operator=(const TExportacaoNFPHandle&) = delete;

    // tipo: 0 every valid note, 1 totals of 1000 or more, 2 below 1000,
    // 3 cancelled notes; sentido: 0 incoming, 1 outgoing, 2 both.
    void Exporta(int tipo, const QString& fileName, QString& resultado, int sentido, const QDate& dataFinal,
                 const QDate& dataInicial);
    // Writes the notes of the open query; the file is replaced only once
    // every line is written.
    void GeraArquivo(const QString& fileName, bool cancelamento);

    // The largest item of the note by accounting value: its CFOP (four
    // digits) and the CFOP's description.
    void BuscaCfop(int nota);
    QString Cfop() const { return m_cfop; }
    QString CfopDesc() const { return m_cfopDesc; }
    // The note's messages meant for the programme, each followed by " / ",
    // taken while the text is below 5000 characters.
    static QString BuscaMensagens(int nota);
    // A count left-padded with zeros to five characters at least.
    static QString CompletaZeros(const QString& texto);
    // The three-character ICMS situation: origin digit and the situation's
    // last two characters.
    static QString SituacaoIcms(const QString& origem, const QString& sitTributaria);

private:
    QString GeraRegistro20(bool cancelamento);
    void GeraRegistro30(QStringList& linhas);
    QString GeraRegistro40();
    QString GeraRegistro50();
    QString GeraRegistro60();
    QString GeraRegistro90() const;

    std::unique_ptr<TKxDataSet> m_notas;
    QString m_cfop;
    QString m_cfopDesc;
    int m_registro20 = 0;
    int m_registro30 = 0;
    int m_registro40 = 0;
    int m_registro50 = 0;
    int m_registro60 = 0;
};
