#pragma once

#include "sqlcomando.h"

#include <QDate>
#include <QString>

#include <functional>
#include <memory>

class TEtiquetaRave;
class TKxDataSet;
class TKxDataSource;

// Runs a label query for a screen, keeps the rows the user marks (column
// SELECIONADO = "1") and prints them: each marked row once per copy, each
// text preceded by its caption (a bar code carries its value alone), on the
// configuration's label model.
class TEtiquetaImpressaoHandle {
public:
    TEtiquetaImpressaoHandle();
    ~TEtiquetaImpressaoHandle();
    TEtiquetaImpressaoHandle(const TEtiquetaImpressaoHandle&) = delete;
    TEtiquetaImpressaoHandle& operator=(const TEtiquetaImpressaoHandle&) = delete;

    // The product screen asks for the product mask on the code column.
    bool MascaraCodigo = false;

    void AbreCliFor(int chaveIni, int chaveFim, const QString& ordem, const QString& chaveConfig,
                    const QString& situacao, const QString& tipoPessoa);
    // With a note key, the note's items; otherwise the code range and filters.
    void AbreProdutos(const QString& codigoIni, const QString& codigoFim, int nota, const QString& ordem,
                      const QString& chaveConfig, const QString& situacao, const QString& tipo, int fornecedor,
                      int grupo, const QString& enderecoIni, const QString& enderecoFim);
    void AbreNotas(const QString& numeroIni, const QString& numeroFim, int empresa, const QDate& dataIni,
                   const QDate& dataFim, const QString& chaveConfig);
    void AbreCliForFaturamento(const QString& numeroIni, const QString& numeroFim, int empresa, const QDate& dataIni,
                               const QDate& dataFim, const QString& chaveConfig);
    void AbreNotasContrato(const QString& numeroIni, const QString& numeroFim, int empresa, const QDate& dataIni,
                           const QDate& dataFim, const QString& chaveConfig);
    void LigaDataSource(TKxDataSource* fonte);
    TKxDataSet* Consulta() const { return m_consulta.get(); }
    TKxDataSet* DadosImpressao() const { return m_impressao.get(); }
    QString ChaveConfig() const { return m_chaveConfig; }

    // The print data set of the marked rows.
    void MontaDadosImpressao(int copias, const QString& chaveConfig);
    // The labels of the marked rows, ready to draw (the caller owns them).
    std::unique_ptr<TEtiquetaRave> PreparaImpressao(int copias, const QString& chaveConfig);
    // Prints through the preview the screens install.
    void Imprime(int copias, const QString& chaveConfig);
    static std::function<void(TEtiquetaRave&)> Visualizacao;

private:
    void Abre(const TSqlComando& comando, const QString& chaveConfig, bool mensagemColuna);
    void RemoveEspacosDuplos();
    void AjustaTitulos();

    std::unique_ptr<TKxDataSet> m_consulta;
    std::unique_ptr<TKxDataSet> m_impressao;
    QString m_chaveConfig;
};
