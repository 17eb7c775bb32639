#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class QWidget;
class TKxClientDataSet;

// The rules of the advanced pre-client register that need no screen: the
// default contact and the default address of each kind, checked on the rows
// in memory before anything is written.
class TPreClienteCadastro final {
public:
    TPreClienteCadastro() = delete;

    // "Existe mais de um contato definido como padrão !!!" when two contacts
    // are the default; empty when passed.
    static QString ChecaContatosPadrao(TKxClientDataSet* contatos);
    // The first kind (entrega, comercial, cobranca, faturamento) with two
    // default addresses, told as "Existe mais de um endereco do tipo " + kind
    // + " definido como padrão !!!"; empty when passed.
    static QString ChecaEnderecosPadrao(TKxClientDataSet* enderecos);

    // The mobile number's mask while it is typed, and once left: eight
    // digits after the area code (the first two characters) take the old
    // mask, any other length the nine-digit one.
    static QString MascaraCelularEntrada();
    static QString MascaraCelular(const QString& numero);

    // The flags of an address that is the party's only one: default,
    // delivery, commercial, billing and collection.
    static void MarcaEnderecoUnico(TKxClientDataSet* enderecos);
    // The current address is the delivery one: ENTREGA is a number above 0.
    static bool EntregaMarcada(TKxClientDataSet* enderecos);

    // The captions of the ten classification filters: "Filtro1" to
    // "Filtro10", each replaced by the description of its kind's row of code "1".
    static QStringList CaptionsFiltros();
    // The state of a municipality; empty when unknown.
    static QString UfDoMunicipio(qint64 municipio);

    // The per-client configuration screen ("Configurações do Cliente") for
    // a party, modal; installed by the registers' screens.
    static inline std::function<void(qint64 cliFor, QWidget* parent)> AbreConfiguracoes;
};
