#pragma once

#include "kxvalues.h"

#include <QByteArray>
#include <QDate>
#include <QHash>
#include <QList>
#include <QString>

// One element of a read XML: its local name, its own text (decoded), its
// attributes and its child elements, in document order.
struct TNoXml {
    QString Nome;
    QString Texto;
    QHash<QString, QString> Atributos;
    QList<TNoXml> Filhos;

    // The first descendant along a path of names separated by "/"
    // ("prod/qCom"); null when any step is missing.
    const TNoXml* Filho(const QString& caminho) const;
    // The direct children of the name, in order.
    QList<const TNoXml*> Todos(const QString& nome) const;
    // The text of the descendant; empty when it is missing.
    QString Valor(const QString& caminho) const;
};

// A supplier's NF-e read by element from its XML (an "NFe" or an
// "nfeProc" holding one). Only elements of the NF-e namespace count, so
// comments, prefixes, other namespaces and the order of attributes change
// nothing. A file that is not well-formed XML, or holds no NF-e, is refused
// before anything is read from it; so is a file larger than any NF-e can be.
class TNFeXml final {
public:
    static const QString Namespace;
    static const QString MsgInvalido;
    static const QString MsgTamanho;
    static const QString MsgItens;
    // The layout allows 990 items and the authority takes no message above
    // 500 KB; 5 MiB leaves room for indented files and still keeps a file of
    // millions of items from being read whole.
    static constexpr qint64 TamanhoMaximo = 5 * 1024 * 1024;
    static constexpr int ItensMaximo = 990;

    // Raises the refusal MsgInvalido on a file that cannot be used, MsgTamanho
    // on one beyond TamanhoMaximo, MsgItens on a note beyond ItensMaximo.
    static TNFeXml Le(const QByteArray& conteudo);
    static TNFeXml LeArquivo(const QString& caminho);
    // The bytes of the file, refused by its size before it is read.
    static QByteArray LeConteudoArquivo(const QString& caminho);

    const QByteArray& Conteudo() const { return m_conteudo; }
    // The "infNFe" element.
    const TNoXml& InfNFe() const { return m_infNFe; }
    // The "Id" attribute of infNFe as written ("NFe3519...").
    QString Id() const;
    // The access key: the Id in upper case without "NFE".
    QString Chave() const;
    // The "versao" attribute of infNFe.
    QString Versao() const;
    // The CNPJ, or else the CPF, of the group ("emit", "dest"); empty when none.
    QString CnpjCpf(const QString& grupo) const;
    // The text under infNFe by path ("ide/nNF").
    QString Valor(const QString& caminho) const;
    // The "det" elements in document order.
    QList<const TNoXml*> Itens() const;
    // The authority's answer beside the note ("infProt" of the "protNFe" of an
    // "nfeProc"); null when the file carries none.
    const TNoXml* Protocolo() const { return m_temProtocolo ? &m_protocolo : nullptr; }

    // An XML decimal ("12.3450"): empty or missing as 0; raises the
    // refusal on a text that is no number.
    static TKxDecimal Decimal(const QString& texto);
    // The date of the first ten characters ("2026-12-15T10:00:00-03:00");
    // invalid when they are no date.
    static QDate Data(const QString& texto);
    // An integer; empty as 0; raises the refusal on a text that is no integer.
    static qint64 Inteiro(const QString& texto);

private:
    QByteArray m_conteudo;
    TNoXml m_infNFe;
    TNoXml m_protocolo;
    bool m_temProtocolo = false;
};
