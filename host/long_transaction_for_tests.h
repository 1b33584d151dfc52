#pragma once
// Tests only: the source of an interface library's transaction that runs
// until it is cancelled (a four-way join of the sample sales).
namespace kuv::test {

inline constexpr const char* kLongTransactionSource = R"(interface testes.Demorada
  kind list
  field N N 10
  script <<END
select count(*) as N from VENDA a, VENDA b, VENDA c, VENDA d
END
end

)";

}  // namespace kuv::test
