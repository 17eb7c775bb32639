#pragma once

#include <QByteArray>
#include <QDate>
#include <QString>

#include <functional>

class TNFSeServico;
struct TNFSeResposta;

// The city's answer to a sent lote, read as the company's city reads it: an
// issued note gets its NFS-e number, verification code, emission date and
// XML (and, for Fortaleza, its commissions) in one transaction; a refused one
// is reported and, for most cities, its NOTAELETRONICA row is deleted so that
// the note can be sent again; a lote not yet processed is only reported.
class TNFSeRetorno final {
public:
    // One row of the return list.
    struct TLinha {
        int PedidoNota = 0;
        QString Numero;
        QDate DataEmissao;
        qint64 PkNotaEletronica = 0;
        QString Protocolo;
    };

    enum TResultado { rrNada, rrEmProcessamento, rrRecusada, rrLiberada, rrEmitida };

    using TLog = std::function<void(const QString& linha)>;

    // `ibge`: the company's city; `log`/`logErro`: plain and red memo lines;
    // `aviso`: the message box São Paulo and Campinas show on a refusal.
    TNFSeRetorno(int ibge, TLog log, TLog logErro, TLog aviso);

    // Whether answers of that city are read: not Uberlândia's, nor those of a
    // city outside the table.
    static bool LeCidade(int ibge);
    // Queries the row's lote and reads the answer ("Analisando retorno..."
    // in between).
    TResultado Consulta(const TNFSeServico& servico, const TLinha& linha);
    // Reads an answer of the city for the row (the answer as received).
    TResultado LeRetorno(const TLinha& linha, const QByteArray& resposta);
    // The same on an answer already read; `vazio`: the answer was empty.
    TResultado LeRetorno(const TLinha& linha, const TNFSeResposta& resposta, bool vazio = false);

    // Year from characters 1 to 4, month 6 and 7, day 9 and 10; invalid when
    // they do not make a date.
    static QDate DataDoTexto(const QString& texto);
    // A date as the cities write it: "2014-05-21", "2014-05-21T10:30:00" or
    // "21/05/2014".
    static QDate LeData(const QString& texto);
    // Whether `texto` holds `trecho` but does not begin with it.
    static bool ContemAposInicio(const QString& texto, const QString& trecho);

    static const QString MsgAguarde;     // "Motivo: RPS ainda não pocessada, ..."
    static const QString MsgVazio;       // "XML de retorno vazio."
    static const QString MsgAvisoErro;   // São Paulo's and Campinas' message box

    // The commissions of a note issued for Fortaleza with GeraComissaoAuto
    // "1", run inside the note's transaction.
    static void GeraComissoes(int pedidoNota, const QDate& emissao);

private:
    enum TRegraPendente { rpVazio, rpMaua, rpAraucaria, rpSaoVicente };
    struct TRegra {
        int ibge;
        bool zero;          // heading "ERR0"
        TRegraPendente pendente;
        bool apaga;
        bool aviso;
        bool primeiraNota;  // Araucária, Maringá and Cubatão
        bool comissoes;     // Fortaleza
    };
    static const TRegra* RegraDa(int ibge);

    void Libera(const TLinha& linha);
    void Grava(const TLinha& linha, const QString& numero, const QString& codigo, const QDate& emissao,
               const QByteArray& xml);

    int m_ibge;
    TLog m_log;
    TLog m_logErro;
    TLog m_aviso;
};
