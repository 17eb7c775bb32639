#pragma once

#include "sqlcomando.h"

#include "kxvalues.h"

#include <QDate>
#include <QString>
#include <QVector>

#include <memory>

class TKxDataSet;
class TKxDataSource;
class TKxField;
class TKxTransacao;
class TNotaSaida;

// One run of the return-to-client wizard: the incoming notes whose goods the
// firm still holds for others, the quantities the user gives back, and the
// outgoing note built in memory from them with a return link per item. The
// note's transaction is opened with the note and belongs to the wizard: it
// commits after the saved note is complete or rolls back (also when the
// handle goes away with it still open).
class TRetornoDevolucaoClienteHandle final {
public:
    // What the wizard chose in "Operação a Realizar".
    enum TOperacaoRealizar { RemessaDevolucao = 0, SomenteCobranca = 1, Ambos = 2 };

    TRetornoDevolucaoClienteHandle();
    ~TRetornoDevolucaoClienteHandle();
    TRetornoDevolucaoClienteHandle(const TRetornoDevolucaoClienteHandle&) = delete;
    TRetornoDevolucaoClienteHandle& operator=(const TRetornoDevolucaoClienteHandle&) = delete;

    TKxDataSet* Notas() const { return m_notas.get(); }
    TKxDataSet* Itens() const { return m_itens.get(); }
    TKxDataSet* NotasGeradas() const { return m_notasGeradas.get(); }
    void SetDataSourceNotas(TKxDataSource* fonte);
    void SetDataSourceItens(TKxDataSource* fonte);
    void SetDataSourceNotasGeradas(TKxDataSource* fonte);

    void SetEmpresa(int empresa) { m_empresa = empresa; }
    // The client of the notes; in transfer mode the supplier.
    void SetCliente(qint64 cliente) { m_cliente = cliente; }
    void SetSerie(const QString& serie) { m_serie = serie.trimmed(); }
    void SetOperacao(int operacao) { m_operacao = operacao; }
    void SetDataInicial(const QDate& data) { m_dataInicial = data; }
    void SetDataFinal(const QDate& data) { m_dataFinal = data; }
    void SetOperacaoRealizar(int modo) { m_modo = modo; }
    int OperacaoRealizar() const { return m_modo; }
    // The note a charge-only return points to.
    void SetNotaVinculada(qint64 nota) { m_notaVinculada = nota; }
    void SetTransferencia(bool transferencia) { m_transferencia = transferencia; }
    bool Transferencia() const { return m_transferencia; }
    void SetClienteDestino(qint64 cliente) { m_clienteDestino = cliente; }
    // The suppliers of a transfer: one key or a comma list of keys; anything
    // that is not a list of integers is refused here, before any query.
    void SetFornecedores(const QString& lista);
    const QVector<qint64>& Fornecedores() const { return m_fornecedores; }

    // The source notes of the filter and their items with something left to
    // return.
    void CarregaNotasEntrada();
    TKxField* ItemFieldByName(const QString& nome) const;
    // False when the current item's quantity to return exceeds what is
    // pending; exact decimals on both sides.
    bool ValidaQtdDevolver() const;
    // The first item whose quantity to return exceeds what is pending (its
    // key), 0 when none: a refused quantity left typed never reaches the note.
    qint64 ItemAcimaDoPendente();
    void SetMaterialTransformado(bool transformado);

    // The note in memory, made (and its transaction opened) on first need.
    void CriaNotaSaida();
    // (Re)builds the note's generated items, links, cost centres and messages
    // from the quantities as they stand now: a second run replaces what the
    // first added instead of adding it again. Items the transformed-material
    // editor added are kept.
    void GeraNotaSaida();
    TNotaSaida* GetNotaSaida() const { return m_nota.get(); }
    qint64 GetPkNotaGerada() const;

    // The client's outgoing notes, for the charge-only note search.
    static TSqlComando SqlNotasSaidaCliente(int empresa, qint64 cliente);
    // After the note is saved: the access key of the NF-e being returned.
    void AtualizaChaveNFeOrigem(TNotaSaida* nota);

    // The note's transaction.
    bool TransacaoAberta() const;
    void Confirma();
    void Desfaz();

private:
    void CriaItens();
    void RestringeItens();
    void RemoveGerados();
    void AdicionaItem(const TKxDecimal& quantidade, bool transformado, QString& chavesDevolvidas);
    void AdicionaMensagens(const QString& chavesDevolvidas);

    std::unique_ptr<TKxDataSet> m_notas;
    std::unique_ptr<TKxDataSet> m_itens;
    std::unique_ptr<TKxDataSet> m_notasGeradas;
    std::unique_ptr<TNotaSaida> m_nota;
    std::unique_ptr<TKxTransacao> m_transacao;
    // What the last generation added, taken away by the next.
    QVector<qint64> m_itensGerados;
    QVector<qint64> m_mensagensGeradas;

    int m_empresa = 0;
    qint64 m_cliente = 0;
    QString m_serie;
    int m_operacao = 0;
    QDate m_dataInicial;
    QDate m_dataFinal;
    int m_modo = RemessaDevolucao;
    qint64 m_notaVinculada = 0;
    bool m_transferencia = false;
    qint64 m_clienteDestino = 0;
    QVector<qint64> m_fornecedores;
    QString m_beneficiamento;
    bool m_carregando = false;
};
