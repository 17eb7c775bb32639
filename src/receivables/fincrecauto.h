#pragma once

#include "entidadecustom.h"

#include <QDate>
#include <QString>
#include <QVector>

// A fixed revenue (FINCRECAUTO): who pays, how much, from which month and on
// what terms. Its titles carry origin kind 40 and the template's key, nothing
// else links them to it.
//
// The generation and the deletion are headless: the screens ask the user and
// pass the answers in, so every rule runs without widgets.
class TfinCRecAuto : public TEntidadeCustom {
public:
    // The answers a generation needs from the user.
    struct TOpcoesGeracao {
        // "Data Emissão = Data Vencimento".
        bool EmissaoIgualVencimento = false;
        // "Mês/Ano Referência = Mês/Ano Anterior a Data Emissão".
        bool ReferenciaAnterior = false;
        // The first instalment made; the run covers QtdeParcelas instalments from it.
        int ParcelaInicial = 1;
        // Batch templates: the clients, in order. Empty: the template's own client.
        QVector<qint64> Clientes;
        // Batch templates number their titles key/NN/client and word their texts apart.
        bool Lote = false;
    };

    // Default values of a template being inserted or edited.
    void AplicaPadroes();
    void AplicaPreferencia();
    void AplicaInstrucaoCobranca();

    // "DD/MM/YYYY" of DiaVencto and the "MM/YYYY" text; null when not a date.
    QDate DataInicial(const QString& mesAno);
    bool MesAnoValido(const QString& mesAno);
    // Date of instalment `parcela` counted from `inicio`, as the final month shows it.
    static QDate DataParcela(int parcela, const QString& periodicidade, const QDate& inicio);
    // True when every title the template made is still open (also when there are none).
    bool PodeExcluir(qint64 modelo);

    // Width of the instalment number in the document numbers.
    static int LarguraParcela(int qtdeParcelas);
    // "ALUGUEL/03", or for batch templates "000042/03/1187"; never cut.
    static QString NumeroDocumento(bool lote, const QString& numDocto, qint64 modelo, int parcela, int largura,
                                   qint64 cliente);

    // Makes the titles of a stored template, with the template's apportionment,
    // in one transaction that locks the template row. Answers the titles made;
    // a refusal (a "-" message) writes nothing.
    static int GeraReceitas(qint64 modelo, const TOpcoesGeracao& opcoes);
    // The success or the no-title text of a run that made `titulos` titles.
    static QString MensagemGeracao(int titulos, int qtdeParcelas, bool lote);

    // The clients a batch template bills, by their default billing address:
    // a code range, a category held in any of the ten category columns, or a
    // postal-code range (eight digits, compared as text). Every value is
    // bound. An inverted range is refused with a "-" message.
    struct TCliente {
        qint64 chave = 0;
        QString nome;
    };
    static QVector<TCliente> ClientesPorCodigo(qint64 inicial, qint64 final);
    static QVector<TCliente> ClientesPorCategoria(qint64 categoria);
    static QVector<TCliente> ClientesPorCep(const QString& inicial, const QString& final);

    // Deletes the template with its apportionment and its open titles in one
    // transaction; refuses when one of its titles is no longer open.
    static void ExcluiModelo(qint64 modelo, bool lote = false);

protected:
    void DefineEntity() override;
    void Cleanup() override;
    void ValidField(const QString& fieldName, bool allFields) override;
    void AfterSave() override;
};
