begin R := Format('%*d %s', [5, 'x']) + QuotedStr(#13#10) + (* c *) { c } IntToHex(255, 4); end. // tail
