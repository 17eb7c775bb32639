#pragma once

#include <QString>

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
};
