#pragma once

#include "kxvalues.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>
#include <memory>

class TFreeBoleto;
class TFreeBoletoImagem;
class TKxDataSet;

// The numbering of bank slips of receivable titles: each title's our number
// by one of three rules, the check digit some banks add, and the number
// written back to the title. Each title is numbered in a transaction of its
// own, in which a profile's sequence number is also taken, so that a
// number committed with its title is never handed out again and a failure
// leaves the sequence at the last committed title.
class TEnviarBoletoHandle final {
public:
    // 0 "Número do Título", 1 "Número Bancário", 2 "Campo Sequencial (Perfil CNAB)".
    enum TRegra : int { RegraNumeroTitulo = 0, RegraNumeroBancario = 1, RegraSequencialPerfil = 2 };

    // What the numbering reads of a title.
    struct TTitulo {
        qint64 Chave = 0;
        qint64 Cliente = 0;
        QString NumDocto;
        QString NumBancario;
        qint64 ContaCorrente = 0;
        QString Banco;     // three digits
        QString Carteira;
        int Situacao = 0;
    };
    // The slip's our number and the one the title stores (they differ for "237").
    struct TNumero {
        QString Boleto;
        QString Titulo;
    };

    // Check digit of the profile's rule for the bank ("033"/"004" and "237"
    // only when the profile forces it; "104" always); other banks keep the number.
    static TNumero ComDigito(const QString& banco, const QString& carteira, const QString& numero, bool forcarDigito);
    // True when no title of the account carries that bank number.
    static bool NossoNumeroLivre(qint64 contaCorrente, const QString& numero);
    // ddd.ddd.ddd-dd for 11 characters, dd.ddd.ddd/dddd-dd otherwise.
    static QString FormataCnpjCpf(const QString& documento);
    static QString RemoveZerosEsquerda(const QString& texto);
    // The late-payment instruction line: value x percentage / 100 / 30, two decimals.
    static QString LinhaMora(const TKxDecimal& valor, double percentualMora);

    TEnviarBoletoHandle();
    ~TEnviarBoletoHandle();
    TEnviarBoletoHandle(const TEnviarBoletoHandle&) = delete;
    TEnviarBoletoHandle& operator=(const TEnviarBoletoHandle&) = delete;

    // Monthly late-payment percentage of the instruction line (0: none).
    double PercentualMora = 0;
    // Each slip e-mailed to its client (through the installed sender), a
    // copy to the logged user, and the client's contact of a department
    // (0: the client's own address) as recipient.
    bool EnviarPorEmail = true;
    bool ReceberCopia = false;
    qint64 DepartamentoEmail = 0;
    // 0 "Convencional": the slip as a picture; 1 "Modelo Novo": as a PDF page.
    enum TModelo : int { ModeloConvencional = 0, ModeloNovo = 1 };
    int TipoModelo = ModeloConvencional;

    // The titles of the period (due "V" or issued), of the account (0: any),
    // without bank number unless reprocessing; the selection is cleared.
    // `condicao` is program text over integer keys, never typed text.
    void SelecionaTitulos(const QString& tipoData, qint64 contaCorrente, bool reprocessa, const QString& condicao,
                          const QDate& dataInicial, const QDate& dataFinal);
    TKxDataSet* Titulos() const { return m_titulos.get(); }
    // The condition that keeps the titles of notes that billed items of
    // contracts of that type.
    static QString CondicaoTipoContrato(qint64 tipoContrato);
    // Warns once when a listed title already carries a bank number and then,
    // when asked to, takes the consultant key through `pedeChave`. False when
    // the key was refused: the list must not be shown.
    bool VerificaNossoNumero(bool comChave, const std::function<bool()>& pedeChave);
    // The numbers a CNAB remittance gave its titles (title key to number):
    // while set, they are the slips' numbers, padded to 11 (8 for "341").
    QHash<qint64, QString> NossoNumerosCnab;
    void MarcaTitulo(qint64 chave, bool marcado);
    const QVector<qint64>& Marcados() const { return m_marcados; }

    // What a generation run takes besides the titles.
    struct TParametros {
        QString LocalPagamento;
        QStringList Instrucoes;
        QStringList Mensagens;
        QString Cedente;  // correspondent mode: replaces the company's text
        QString Cip;
        int Perfil = 0;
        QDate DataProcessamento;
        int Regra = RegraNumeroTitulo;
    };
    // Numbers each selected title and commits it, then draws its slip,
    // writes its picture (under a temporary name, renamed) in the working
    // folder and mails it: a title whose numbering fails leaves no file, a
    // mail that fails keeps the committed number. A failure stops the run
    // with "Erro ao tentar gerar boleto. -" and its message; the titles
    // before it keep their numbers and files.
    void GeraBoletos(const TParametros& parametros, QStringList& log);
    const QStringList& Arquivos() const { return m_arquivos; }
    void ApagaArquivos();
    TFreeBoletoImagem& Imagem() const { return *m_imagem; }
    // The slips drawn by the runs so far, in order.
    QList<const TFreeBoleto*> Boletos() const;
    // DiretorioTemporarioPadrao (else the system's temporary folder) + "Emp" + company.
    static QString PastaTrabalho();

    // Numbers the titles in order, one transaction each, adding their log
    // lines. A failure rolls its title back and stops the run with "Erro ao
    // tentar gerar boleto. -" and its message; titles before it stay
    // numbered. The slips' our numbers, by title (empty when no slip).
    QVector<TNumero> NumeraTitulos(const QVector<TTitulo>& titulos, int regra, int perfil, QStringList& log);

    static const QString MsgOcorrenciaReprocessado;

    // The note's document (RPS) written as PDF: the report named by the
    // layout, its "PK" the note. Installed by the screens over the report
    // host; unset, no document is attached.
    static std::function<void(const QString& layout, qint64 nota, const QString& arquivo)> ExportaRps;
    // What the mail of a title's slip adds about its note: the text after the
    // account's body, and the note's document when the company sends it.
    struct TNotaEmail {
        QString Texto;
        QString Rps;  // the document's file, empty when none
    };
    static TNotaEmail NotaEmail(qint64 titulo, const QDate& emissao, const QString& pasta);
    // The NFS-e page of a note: the template with @CCM, @NF and @COD replaced
    // by the values, each encoded for an address.
    static QString LinkNFSe(const QString& modelo, const QString& ccm, const QString& numero, const QString& codigo);

private:
    TNumero NumeraTitulo(const TTitulo& titulo, int regra, int perfil, QStringList& log);
    void PreencheBoleto(TFreeBoleto& boleto, const TParametros& parametros, const TNumero& numero);
    void EnviaEmail(const QString& arquivo, QStringList& log);

    QString m_assuntoPadrao;

    std::unique_ptr<TKxDataSet> m_titulos;
    QVector<qint64> m_marcados;
    QStringList m_arquivos;
    std::unique_ptr<TFreeBoletoImagem> m_imagem;
};
