#pragma once

#include "nfewebservice.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <memory>

class TKxDataSet;

// The recipient's manifest of the NF-e addressed to the session company:
// the list kept in MANIFESTONFE, filled from the national distribution, and
// the four manifest events sent to the national environment. Every value
// reaches SQL bound, and only the company's own rows are touched.
class TManifestoHandle final {
public:
    // The manifest events, by the state each leaves on the row.
    enum TEvento : int { Confirmacao = 1, Desconhecimento = 2, NaoRealizada = 3, Ciencia = 4 };
    // The state filter: a state 0 to 4, or every one.
    static constexpr int Todos = 5;

    struct TFiltro {
        QDate De;
        QDate Ate;
        int Situacao = 0;
        QString Numero;  // the note's number; only its digits count
    };

    static const QString MsgJustificativa;
    static const QString MsgNaoExclui;

    // The service reaches the national environment; it must outlive the handle.
    explicit TManifestoHandle(TNfeWebService* servico);
    ~TManifestoHandle();

    void SetServico(TNfeWebService* servico) { m_servico = servico; }

    TFiltro Filtro;
    // The company's rows by the filter, in NSU order; owned by the handle.
    TKxDataSet* Lista();
    TKxDataSet* Dados() const { return m_lista.get(); }
    // The greatest NSU stored for the company; empty when none.
    static QString UltimoNSU();
    // Asks the distribution for the documents after the last NSU (from the
    // start on the company's first search); every NF-e summary becomes a row
    // in state "0". Returns the rows added. A document that cannot be read is
    // skipped and listed in Descartados, the others of its answer are kept
    // and the search moves past it: one bad document never stops the
    // company's search for good.
    int BuscaDocumentos();
    // The documents the last search skipped, one line each: its NSU and why.
    const QStringList& Descartados() const { return m_descartados; }
    // Sends the event of the row; on an answer 135 the row takes its state
    // and an empty text comes back, else the answer's fields, the row as it was.
    QString Manifesta(qint64 manifesto, int evento, const QString& justificativa = QString());
    // The NF-e's XML, asked by its key, stored on the row.
    void BaixaXML(qint64 manifesto);
    // Deletes a row never manifested; false (nothing deleted) for one that was.
    bool Exclui(qint64 manifesto);
    // Every row of the company with the key.
    static void ExcluiPorChave(const QString& chave);

    // Builds the event of the key, signs it and sends it to the national
    // environment; the answer as it came.
    static TNfeResposta EnviaManifesto(TNfeWebService& servico, const QString& chave, int evento,
                                       const QString& justificativa, qint64 lote = 1);
    // The envEvento batch of one manifest event, unsigned.
    static QByteArray MontaEvento(const QString& chave, const QString& cnpj, int evento, const QString& justificativa,
                                  bool homologacao, const QString& dhEvento, qint64 lote);
    // "Não realizada" asks for more than 15 characters.
    static bool JustificativaValida(const QString& justificativa);
    static QString TipoEvento(int evento);
    // The state's caption in the list ("Sem Manifestação do Destinatário"...).
    static QString DescricaoSituacao(int situacao);

private:
    TNfeWebService* m_servico;
    std::unique_ptr<TKxDataSet> m_lista;
    QStringList m_descartados;
};
