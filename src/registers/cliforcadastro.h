#pragma once

#include "kxvalues.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

class TKxClientDataSet;
class TKxConnection;

// The fields of a party whose rules the register checks, as the screen shows them.
enum class TCampoCliFor { Nenhum, Codigo, Nome, Atividade, NomeFantasia, TipoPessoa, Documento, DataCadastro, Situacao, Papel };

// A party as its register screen holds it while it is being saved: the texts
// of its identity fields and the role flags.
struct TDadosCliFor {
    QString Codigo;
    QString Nome;
    QString Atividade;
    QString NomeFantasia;
    QString TipoPessoa;  // "F", "J", "E" (first letter of what the combo shows)
    QString Documento;
    QString DataCadastro;
    QString Situacao;
    bool Cliente = false;
    bool Fornecedor = false;
    bool Inserindo = false;
    // The document as stored; an edit that keeps it is not checked for duplicates.
    QString DocumentoGravado;
};

// The first rule a party breaks: the field, and either a blank field (the
// screen tells it with the field's caption) or a message of its own.
struct TFalhaCliFor {
    TCampoCliFor Campo = TCampoCliFor::Nenhum;
    bool EmBranco = false;
    QString Mensagem;
    // Only a wrong check digit, which leaving the field merely warns about.
    bool SoDigito = false;
    bool Falhou() const { return Campo != TCampoCliFor::Nenhum; }
};

// The rules of the clients and suppliers register that need no screen: the
// field checks of a party, the uniqueness of its code and document, the checks
// of its default address and contact on the rows in memory before anything is
// written, and the rows that hang on the party and are written in its save
// (configuration defaults, credit limit of the session company). Writers run
// in the caller's open transaction.
class TCliForCadastro final {
public:
    TCliForCadastro() = delete;

    // "CPF" for a natural person, "CNPJ" otherwise.
    static QString CaptionDocumento(const QString& tipoPessoa);

    // The field checks in screen order (campo Nenhum: all, the role check
    // included; otherwise that field's rule only). The document rule reads
    // the database for a duplicate.
    static TFalhaCliFor ValidaDados(const TDadosCliFor& dados, TCampoCliFor campo, bool permiteDocumentoEmBranco,
                                    TKxConnection* conexao);
    // The check digits and then the duplicate of another client or supplier
    // (pre-clients, carriers and others do not count). Nothing is examined
    // when a blank or wrong document is allowed.
    static TFalhaCliFor ChecaDocumento(const TDadosCliFor& dados, bool permiteDocumentoEmBranco, TKxConnection* conexao);

    // Whether a party of that key exists.
    static bool CodigoExiste(TKxConnection* conexao, qint64 chave);
    // The commercial preference of a company that lets a party be saved
    // without a valid document.
    static bool PermiteDocumentoEmBranco(TKxConnection* conexao, qint64 empresa);
    // The filter numbers (1 to 10) of a ";"-separated list; others are dropped.
    static QList<int> FiltrosObrigatorios(const QString& parametro);

    // The default-address check on the addresses in memory: one warning per
    // kind with more than one default address, or the lack of any address.
    // Empty: passed.
    static QStringList ChecaEnderecosPadrao(TKxClientDataSet* enderecos);
    // The default-contact check: a warning when more than one contact is the
    // default. A party without contacts passes and gets "Contato Padrão"
    // (AdicionaContatoPadrao), saved with it.
    static QString ChecaContatosPadrao(TKxClientDataSet* contatos);
    static bool SemContatos(TKxClientDataSet* contatos);
    static void AdicionaContatoPadrao(TKxClientDataSet* contatos);

    // Taxpayer and final-consumer flags a new party's configuration starts
    // with; both null for a foreigner.
    static void ConfiguracaoPadrao(const QString& tipoPessoa, const QString& inscricaoEstadual, QVariant& contribuinte,
                                   QVariant& consumidorFinal);
    // Writes the party's configuration row with those flags when it has none
    // (Firebird only). True when a row was written.
    static bool GravaConfiguracaoPadrao(TKxConnection* conexao, qint64 cliFor, const QString& tipoPessoa,
                                        const QString& inscricaoEstadual);

    // Whether the session company keeps credit limits per company.
    static bool LimitePorEmpresa();
    // The party's limit in a company; 0 without a row.
    static TKxDecimal LeLimiteCredito(TKxConnection* conexao, qint64 cliFor, qint64 empresa);
    // Inserts or updates the party's limit row of the company.
    static void GravaLimiteCredito(TKxConnection* conexao, qint64 cliFor, qint64 empresa, const TKxDecimal& limite);
};
