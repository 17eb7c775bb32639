#pragma once

#include <QByteArray>
#include <QImage>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVector>

#include <memory>

class QPagedPaintDevice;
class QPainter;

// The DANFE of a model-55 NF-e: the printed companion of the authorised note,
// drawn with QPainter from the note's XML as the authority keeps it (nfeProc,
// or a bare NFe before the protocol). The XML is read as XML, never edited as
// text: escaped characters print as the characters they stand for.
//
// The same drawing goes to a PDF file, to a printer or preview device, and to
// an image (for checks of the bar code).
class TDanfe final {
public:
    enum class TOrientacao { Retrato, Paisagem };

    // What the note says, read once from the XML.
    struct TItem {
        QString cProd, xProd, NCM, CST, CFOP, uCom, qCom, vUnCom, vProd;
        QString vBC, vICMS, pICMS, vIPI, pIPI, infAdProd;
    };
    struct TDuplicata {
        QString nDup, dVenc, vDup;
    };

    TDanfe();
    ~TDanfe();
    TDanfe(const TDanfe&) = delete;
    TDanfe& operator=(const TDanfe&) = delete;

    // Raises a refusal when the text is not XML or holds no NF-e.
    void CarregaXml(const QByteArray& xml);

    void SetOrientacao(TOrientacao orientacao) { m_orientacao = orientacao; }
    TOrientacao Orientacao() const { return m_orientacao; }
    // Printed across the DANFE of a note of the test environment (tpAmb 2).
    void SetFraseHomologacao(const QString& frase) { m_fraseHomologacao = frase; }
    QString FraseHomologacao() const { return m_fraseHomologacao; }
    // The phrase whatever the environment: a voided production note carries
    // "NF-E CANCELADA" across it without its XML being touched.
    void SetFraseSempre(bool sempre) { m_fraseSempre = sempre; }
    // Printed across a note issued in contingency (tpEmis other than 1), under
    // the phrase of the environment; empty prints nothing.
    void SetFraseContingencia(const QString& frase) { m_fraseContingencia = frase; }
    QString FraseContingencia() const { return m_fraseContingencia; }
    bool Contingencia() const;
    void SetLogotipo(const QImage& logotipo) { m_logotipo = logotipo; }
    // The picture file of a logo; false (and no logo) when it cannot be read.
    bool CarregaLogotipo(const QString& caminho);
    // The logo file registered for the company (empty when none).
    static QString CaminhoLogotipoEmpresa(int pkEmpresa);

    QString Chave() const { return m_chave; }
    // The key in groups of four digits, as the DANFE shows it.
    static QString ChaveFormatada(const QString& chave);
    bool Homologacao() const;
    int Paginas() const;

    // Every page on the device (a PDF writer, a printer, a preview).
    void Imprime(QPagedPaintDevice* dispositivo) const;
    // The DANFE as a PDF file, written under a temporary name and renamed when
    // complete; raises when the file cannot be written.
    void ExportaPdf(const QString& arquivo) const;
    // One page (from 1) as an image at the resolution given.
    QImage Imagem(int pagina, int dpi) const;

    // Read access for screens and tests.
    QString Campo(const QString& caminho) const;
    const QVector<TItem>& Itens() const { return m_itens; }
    const QVector<TDuplicata>& Duplicatas() const { return m_duplicatas; }

private:
    void Desenha(QPainter& painter, double largura, double altura, double dpi, int pagina) const;
    QVector<int> PrimeiroItemDaPagina(double larguraMm, double alturaMm) const;

    TOrientacao m_orientacao = TOrientacao::Retrato;
    QString m_fraseHomologacao = QStringLiteral("SEM VALOR FISCAL");
    bool m_fraseSempre = false;
    QString m_fraseContingencia =
        QStringLiteral("Danfe em contingência - Impresso em decorrência de problemas técnicos");
    QImage m_logotipo;
    QString m_chave;
    QMap<QString, QString> m_campos;  // "emit/xNome" -> text
    QVector<TItem> m_itens;
    QVector<TDuplicata> m_duplicatas;
    bool m_carregado = false;
};
