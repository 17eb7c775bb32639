#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// One column of a kind of line as the column editor checks it before it is
// kept: start, end and size agree, the format is given, and a macro in the
// content is one of the layout type's macros.
struct TColunaLayoutEDI {
    enum TCampo { Todos, Descricao, Inicio, Fim, Tamanho, Formato, Decimal, Conteudo };

    struct TFalha {
        QString Mensagem;
        TCampo Campo = Todos;
        bool Foca = true;
    };

    QString DescricaoTexto;
    int InicioPos = 0;
    int FimPos = 0;        // 0: not given
    int TamanhoCol = 0;
    QString FormatoTexto;  // "C", "N", "D", "H"
    int Decimais = 0;
    QString ConteudoTexto;

    // Runs the check of the field left, or all of them in order; the end
    // sets the size, the size sets the end, a format other than "N" clears
    // the decimals. The first failure comes back.
    std::optional<TFalha> Valida(TCampo campo, const QStringList& macros);
};
