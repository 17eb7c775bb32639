#include "colunalayoutedi.h"

std::optional<TColunaLayoutEDI::TFalha> TColunaLayoutEDI::Valida(TCampo campo, const QStringList& macros)
{
    const bool todos = campo == Todos;
    if ((todos || campo == Descricao) && DescricaoTexto.trimmed().isEmpty())
        return TFalha{QStringLiteral("Descrição não pode estar vazia!"), Descricao, true};
    if ((todos || campo == Inicio) && InicioPos < 0)
        return TFalha{QStringLiteral("Valor inválido para posição Inicial da Coluna!"), Inicio, true};
    if (todos || campo == Fim) {
        if (FimPos != 0 && FimPos < InicioPos)
            return TFalha{QStringLiteral("A Posição Final da Coluna não pode ser menor que a Inicial!"), Fim, false};
        if (FimPos != 0)
            TamanhoCol = FimPos - InicioPos + 1;
    }
    if (todos || campo == Tamanho) {
        if (TamanhoCol == 0)
            return TFalha{QStringLiteral("É necessário informar o Tamanho da coluna, ou a posição Final!"), Tamanho,
                          true};
        FimPos = InicioPos + TamanhoCol - 1;
    }
    if (todos || campo == Formato) {
        if (FormatoTexto.trimmed().isEmpty())
            return TFalha{QStringLiteral("É necessário informar o Formato da coluna!"), Formato, true};
        if (FormatoTexto.trimmed() != QLatin1String("N"))
            Decimais = 0;
    }
    if (todos && Decimais < 0)
        return TFalha{QStringLiteral("Decimal deve ser um valor positivo!"), Decimal, true};
    if ((todos || campo == Conteudo) && ConteudoTexto.contains(u'#') && !macros.contains(ConteudoTexto.trimmed()))
        return TFalha{QStringLiteral("Macro de Layout informada é inválida!"), Conteudo, true};
    return std::nullopt;
}
